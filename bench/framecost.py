#!/usr/bin/env python3
"""What a frame of the real program costs against a plain raw-GL mapper
drawing the same picture in the same run, seen from outside: the frames each
output window presents over a fixed span, counted from the X server's damage
reports on the window (one report a presented picture), for Orvane and then
for bench/rawmapper, and their ratio.

    bench/framecost.py --orvane build/Orvane --rawmapper build/bench/rawmapper
                       [--cases shape,players,still,outputs] [--seconds 10]
                       [--runs 1] [--display :N]

Cases (each a generated project that opens its outputs itself, as a saved
show does; the canvas is 1920 x 1080, each output screen 1920 x 1080):

  shape    one square with a plain-colour look, on one output; the baseline
           draws the square into a multisampled canvas buffer, clears and
           resolves only the square's rectangle (the rest of its canvas
           stays black from one clear at its start) and shows it through a
           warp grid with a plain texture read, as Orvane does on an output
           with no soft edge
  players  64 players on an 8 x 8 grid showing one 1080p video (made here
           with ffmpeg, 30 frames a second); the baseline decodes it once
           and uploads each new frame once for its 64 textured quads, each
           the player's own rectangle, sampled as Orvane samples the video
           (RGBA, linear, no mipmaps, 4 samples), cleared and resolved over
           the rectangle they cover
  still    the same 64 players showing a still 1080p picture, against the
           same baseline (its video costs it a decode and an upload the
           picture does not); a last line compares Orvane's video case with
           it, frames a second and CPU time a frame, the goal being within
           1.3x
  outputs  the square on four outputs in a 2 x 2 wall, each warped and
           soft-edged over 10 % of overlap; the baseline draws the same four
           warped, blended windows from one canvas buffer

In every case the group's opacity follows a 1 Hz sine (the baseline's
pictures too), so that every frame is a new picture: a frame whose inputs
did not change is not drawn again, and a still picture alone would present
nothing to count. Orvane runs with FXAA off (a new user's settings file);
both sides multisample the canvas.

"ratio" is the baseline's presented frames over Orvane's: 1.0 is as cheap
as raw GL, 2.0 is half its frame rate. "CPU a frame" sets the processor time
each program spent (every thread, the software rasteriser's among them) for
each frame it presented side by side: on a machine busy with other work it
holds better than the frame rates, which also follow how each program's
frames wait on one another. The baseline paces itself to the same
60 frames a second Orvane keeps; a frame rate at that cap on both sides
says the machine had room to spare, not that the costs are equal. Beside
Orvane's frames stand the pictures its main window presented in the same
span: the canvas's preview of a new frame is one, so more of them than
frames means the window draws pictures no new frame asked for. Without
--display a private Xvfb server is started with a screen for the main window
and one for each output. Wall-time figures: on a busy machine they follow its
load, which is printed beside them.
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import select
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import bigproject  # noqa: E402
import orvane_run  # noqa: E402
import xdisplay  # noqa: E402

START_TIMEOUT = 90.0
WARM_UP_S = 4.0
SCREEN = "1920x1080x24"
PLAYERS_TEMPLATE = os.path.join(ROOT, "tests", "data", "replicatedplayers", "players.ov")
CASES = ("shape", "players", "still", "outputs")

# ---- damage reports: one per picture a window presents

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")


class _DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("area", ctypes.c_short * 4), ("geometry", ctypes.c_short * 4)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", _DamageNotify), ("pad", ctypes.c_long * 24)]


_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
_damage.XDamageCreate.restype = ctypes.c_ulong
_damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
_REPORT_RAW_RECTANGLES = 0


def count_presents(display, windows, seconds):
    """Damage reports of each window over `seconds`: a software GL driver
    puts each presented picture on the window in one image, one report."""
    d = _x11.XOpenDisplay(display.encode())
    if not d:
        raise orvane_run.Failure("cannot open display %s" % display)
    try:
        base, error = ctypes.c_int(), ctypes.c_int()
        if not _damage.XDamageQueryExtension(d, ctypes.byref(base), ctypes.byref(error)):
            raise orvane_run.Failure("the X server has no DAMAGE extension")
        damages = {_damage.XDamageCreate(d, w, _REPORT_RAW_RECTANGLES): w for w in windows}
        _x11.XFlush(d)
        counts = {w: 0 for w in windows}
        fd = _x11.XConnectionNumber(d)
        event = _Event()
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                break
            while _x11.XPending(d):
                _x11.XNextEvent(d, ctypes.byref(event))
                if event.type == base.value and not event.damage.more and event.damage.damage in damages:
                    counts[damages[event.damage.damage]] += 1
            select.select([fd], [], [], min(left, 0.05))
        return [counts[w] for w in windows]
    finally:
        _x11.XCloseDisplay(d)


# ---- the projects

def screen_key(number):
    """The output set-up's name of X screen `number` on a server of screens
    that tell no monitor apart: Qt names each "screen"; the set-up tells
    the second and later ones apart by a suffix."""
    return "screen" if number == 0 else "screen (%d)" % number


def display_block(index, key, geometry, rows_cols, soft, warp):
    """One output of the set-up: its canvas rectangle, its screen, its warp
    grid (4 x 4; the inner points moved by `warp` of a cell) and, soft,
    10 % of overlap blended on its inner sides."""
    points = []
    for row in range(5):
        for column in range(5):
            x, y = -1 + 0.5 * column, 1 - 0.5 * row
            if 0 < row < 4 and 0 < column < 4:
                x += warp * 0.5 * (1 if (row + column) % 2 else -1)
                y += warp * 0.5 * (1 if row % 2 else -1)
            points += [x, y]
    points += [0] * (512 - len(points))
    top = bottom = left = right = 0
    if soft:
        rows, columns = rows_cols
        column, row = index % columns, index // columns
        ow, oh = geometry[2] // 6, geometry[3] // 6
        top = oh if row > 0 else 0
        bottom = oh if row < rows - 1 else 0
        left = ow if column > 0 else 0
        right = ow if column < columns - 1 else 0
    return ("      <outputDisplayBackend>\n"
            "        <projectionID>%d</projectionID>\n"
            "        <geometry>%s</geometry>\n"
            "        <name>Output %d</name>\n"
            "        <destinationType>0</destinationType>\n"
            "        <destinationUniqueName>%s</destinationUniqueName>\n"
            "        <warpingColumnsNumber>4</warpingColumnsNumber>\n"
            "        <warpingRowsNumber>4</warpingRowsNumber>\n"
            "        <softEdgeToggled>%s</softEdgeToggled>\n"
            "        <overlappingAlongDirs>%d;%d;%d;%d</overlappingAlongDirs>\n"
            "        <blendingEnabledAlongDirs>\n"
            "          <top>true</top>\n          <bottom>true</bottom>\n"
            "          <left>true</left>\n          <right>true</right>\n"
            "        </blendingEnabledAlongDirs>\n"
            "        <blendingCurvesAlongDirs>0;0;0;0</blendingCurvesAlongDirs>\n"
            "        <orientationAngle>0</orientationAngle>\n"
            "        <testGridColor>#000000</testGridColor>\n"
            "        <gammaCorrection>0</gammaCorrection>\n"
            "        <cornerHandles>-1;1;1;1;1;-1;-1;-1</cornerHandles>\n"
            "        <warpingHandles>%s</warpingHandles>\n"
            "      </outputDisplayBackend>\n"
            % (index + 1, ";".join(str(v) for v in geometry), index + 1, key, "true" if soft else "false",
               top, bottom, left, right, ";".join("%g" % v for v in points)))


def with_outputs(text, outputs):
    """The project's output set-up replaced by `outputs` screens: one shows
    the whole canvas; four make a 2 x 2 wall of warped, soft-edged quarters."""
    if outputs == 1:
        blocks = display_block(0, screen_key(1), (0, 0, 1920, 1080), (1, 1), False, 0.0)
        rows, columns = 1, 1
    else:
        rows, columns = 2, 2
        blocks = "".join(display_block(i, screen_key(i + 1), ((i % 2) * 960, (i // 2) * 540, 960, 540),
                                       (rows, columns), True, 0.15) for i in range(outputs))
    setup = ("<outputSetupBackend>\n"
             "      <showTestCard>false</showTestCard>\n"
             "      <canvasWidth>1920</canvasWidth>\n"
             "      <canvasHeight>1080</canvasHeight>\n"
             "      <canvasKeepRatio>false</canvasKeepRatio>\n"
             "      <screenRows>%d</screenRows>\n"
             "      <screenColumns>%d</screenColumns>\n%s"
             "    </outputSetupBackend>" % (rows, columns, blocks))
    text, found = re.subn(r"<outputSetupBackend>.*?</outputSetupBackend>", lambda m: setup, text, flags=re.S)
    if found != 1:
        raise orvane_run.Failure("the project template has no output set-up")
    return text


def animated_opacity(text):
    """The group's opacity a 1 Hz sine between 0 and 100: every frame draws
    a new picture."""
    text, found = re.subn(r"(<opacityAnimableParameters>\s*<frequency>1</frequency>\s*<tempoMultiplier>1"
                          r"</tempoMultiplier>\s*<phase>0</phase>\s*<animType>)0(</animType>)",
                          r"\g<1>1\2", text)
    if found != 1:
        raise orvane_run.Failure("the project template has no group opacity to animate")
    return text


def shape_project(path, outputs):
    """One square in the group with the plain-colour look."""
    text = bigproject.project_text(1)
    text = text.replace("<activatedEffects>0</activatedEffects>", "<activatedEffects>3</activatedEffects>")
    with open(path, "w", encoding="utf-8") as f:
        f.write(with_outputs(animated_opacity(text), outputs))


def players_project(path, media, kind):
    """64 players on an 8 x 8 grid in the group, all showing one source:
    `media`, a video (kind 0, looping) or a picture (kind 1)."""
    with open(PLAYERS_TEMPLATE, encoding="utf-8") as f:
        text = f.read()
    shapes, objects, connected = [], [], []
    for n in range(64):
        column, row = n % 8, n // 8
        x0, y0 = -1.6 + 0.4 * column, 0.9 - 0.225 * row
        x1, y1 = x0 + 0.38, y0 - 0.21
        shapes.append("      <mappingGeoObject>\n        <name>Player %d</name>\n        <type>3</type>\n"
                      "        <pointsCoordinates>%g;%g;%g;%g;%g;%g;%g;%g</pointsCoordinates>\n"
                      "        <mask>no</mask>\n        <locked>no</locked>\n        <id>%d</id>\n"
                      "      </mappingGeoObject>\n" % (n + 1, x0, y0, x1, y0, x1, y1, x0, y1, n + 1))
        objects.append("          <groupObject>\n            <type>1</type>\n            <visible>yes</visible>\n"
                       "            <sceneObjectID>%d</sceneObjectID>\n"
                       "            <mappingGeoObjectID>%d</mappingGeoObjectID>\n"
                       "            <sceneID>1</sceneID>\n            <renderGroupID>1</renderGroupID>\n"
                       "            <groupID>1</groupID>\n            <postshaders/>\n"
                       "            <mediaID>7</mediaID>\n          </groupObject>\n" % (n + 1, n + 1))
        connected.append("        <connectedPlayer>\n          <sceneID>1</sceneID>\n"
                         "          <renderGroupID>1</renderGroupID>\n"
                         "          <sceneObjectID>%d</sceneObjectID>\n        </connectedPlayer>\n" % (n + 1))
    text = re.sub(r"(\s*<mappingGeoObject>.*?</mappingGeoObject>)+", lambda m: "\n" + "".join(shapes).rstrip("\n"),
                  text, count=1, flags=re.S)
    text = re.sub(r"(\s*<groupObject>.*?</groupObject>)+", lambda m: "\n" + "".join(objects).rstrip("\n"),
                  text, count=1, flags=re.S)
    text = re.sub(r"<connectedPlayers>.*?</connectedPlayers>",
                  lambda m: "<connectedPlayers>\n" + "".join(connected) + "      </connectedPlayers>",
                  text, count=1, flags=re.S)
    source = "<type>%d</type>" % kind
    text = text.replace("<mediaID>7</mediaID>\n      <type>1</type>", "<mediaID>7</mediaID>\n      " + source, 1)
    loop = "<loopMode>0</loopMode>\n      " if kind == 0 else ""
    text = text.replace("<filePath>@PICTURE@</filePath>", loop + "<filePath>%s</filePath>" % media)
    with open(path, "w", encoding="utf-8") as f:
        f.write(with_outputs(animated_opacity(text), 1))


# ---- the runs

def machine_load():
    return "load %.1f %.1f %.1f on %d cores" % (os.getloadavg() + (os.cpu_count(),))


def settings(home):
    """FXAA off in the new user's settings: the baseline's picture is
    multisampled, as Orvane's, with no further smoothing pass."""
    path = home.file(".config/Norvik/Orvane.conf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "a") as f:
        f.write("[General]\nfxaa=false\n")


def environment(home, display):
    return home.program_environment(display)


def open_display(display):
    """The display's client; a server busy with other programs' pictures
    may refuse a connection for a moment."""
    def attempt():
        try:
            return xdisplay.XDisplay(display)
        except RuntimeError:
            return None
    return orvane_run.wait_until(attempt, 20, "a connection to the X display %s" % display)


def output_windows(x, pid, title, count):
    found = [w for w in x.windows_of(pid) if w[3] >= 1 and w[1] == title]
    return sorted(found, key=lambda w: w[3]) if len(found) >= count else None


def main_window(x, pid):
    """The largest of the program's windows on the first screen."""
    found = [w for w in x.windows_of(pid) if w[3] == 0]
    return max(found, key=lambda w: w[2].width * w[2].height) if found else None


def measure_orvane(args, display, project, outputs):
    """Presented frames of each output of Orvane showing `project`, and the
    pictures its main window presented meanwhile (the canvas's preview of
    each new frame among them)."""
    home = orvane_run.Home()
    settings(home)
    x = open_display(display)
    program = orvane_run.Program(args.orvane, [project], home, environment(home, display))
    try:
        program.wait_for_log("Start-up finished", START_TIMEOUT)
        windows = orvane_run.wait_until(lambda: output_windows(x, program.pid, "Orvane", outputs), START_TIMEOUT,
                                        "%d output window(s) of Orvane" % outputs, alive=program.alive)
        main = orvane_run.wait_until(lambda: main_window(x, program.pid), START_TIMEOUT, "Orvane's main window",
                                     alive=program.alive)
        # The project's media load and the first frames settle.
        time.sleep(WARM_UP_S)
        cpu = program.cpu_seconds()
        counts = count_presents(display, [w[0] for w in windows] + [main[0]], args.seconds)
        cpu = program.cpu_seconds() - cpu
        counts, main_pictures = counts[:-1], counts[-1]
        if not program.alive():
            raise orvane_run.Failure("Orvane ended during the measurement")
        if args.screenshots:
            for w in windows:
                grab(display, w, os.path.join(args.screenshots, "orvane-%s-%d.png" % (os.path.basename(project), w[3])))
        return counts, cpu, main_pictures
    finally:
        program.terminate(30)
        program.kill()
        x.close()
        home.close()


def measure_raw(args, display, kind, video, outputs):
    env = dict(os.environ, DISPLAY=display)
    env.pop("QT_QPA_PLATFORM", None)
    env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
    env.setdefault("GALLIUM_DRIVER", "llvmpipe")
    command = [args.rawmapper, "--case", kind, "--seconds", str(WARM_UP_S + args.seconds + 5), "--outputs", str(outputs)]
    if video:
        command += ["--video", video]
    x = open_display(display)
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        windows = orvane_run.wait_until(lambda: output_windows(x, process.pid, "rawmapper", outputs), START_TIMEOUT,
                                        "the raw mapper's windows", alive=lambda: process.poll() is None)
        time.sleep(WARM_UP_S)
        cpu = cpu_seconds(process.pid)
        counts = count_presents(display, [w[0] for w in windows], args.seconds)
        cpu = cpu_seconds(process.pid) - cpu
        if args.screenshots:
            for w in windows:
                grab(display, w, os.path.join(args.screenshots, "raw-%s-%d.png" % (kind, w[3])))
        return counts, cpu
    finally:
        if process.poll() is None:
            process.terminate()
        out = process.communicate(timeout=30)[0].decode(errors="replace").strip()
        if process.returncode not in (0, -15):
            print("rawmapper ended with %s: %s" % (process.returncode, out), flush=True)
        x.close()


def cpu_seconds(pid):
    """User and system time of every thread of a process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def grab(display, window, path):
    g = window[2]
    screen = "%s.%d" % (display, window[3])
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "%dx%d" % (g.width, g.height),
                    "-i", "%s+%d,%d" % (screen, g.x, g.y), "-frames:v", "1", path], check=False)


def make_media(folder):
    clip = os.path.join(folder, "clip1080.mp4")
    picture = os.path.join(folder, "still1080.png")
    if not os.path.exists(clip):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=20",
                        "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", clip], check=True)
    if not os.path.exists(picture):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=1:d=1",
                        "-frames:v", "1", picture], check=True)
    return clip, picture


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--orvane", required=True, help="the Orvane executable")
    parser.add_argument("--rawmapper", required=True, help="bench/rawmapper of the same build")
    parser.add_argument("--cases", default=",".join(CASES), help="a comma-separated choice of " + ", ".join(CASES))
    parser.add_argument("--seconds", type=float, default=10.0, help="the counted span of each run")
    parser.add_argument("--runs", type=int, default=1, help="runs of each case, alternating the two programs")
    parser.add_argument("--display", help="an X display of five screens to use instead of a private Xvfb")
    parser.add_argument("--screenshots", help="a folder for a picture of each output at the end of its span")
    args = parser.parse_args()
    cases = [c for c in args.cases.split(",") if c]
    for c in cases:
        if c not in CASES:
            parser.error("unknown case %r" % c)

    own = None if args.display else orvane_run.OwnDisplay(screens=[SCREEN] * 5)
    display = args.display or own.name
    work = orvane_run.Home()
    try:
        clip, picture = make_media(work.path)
        fps = {}
        for case in cases:
            outputs = 4 if case == "outputs" else 1
            project = work.file(case + ".ov")
            if case in ("shape", "outputs"):
                shape_project(project, outputs)
                raw_kind, video = ("outputs" if outputs > 1 else "shape"), None
            else:
                players_project(project, clip if case == "players" else picture, 0 if case == "players" else 1)
                raw_kind, video = "players", clip
            for run in range(args.runs):
                counts, cpu, main_pictures = measure_orvane(args, display, project, outputs)
                raw, raw_cpu = measure_raw(args, display, raw_kind, video, outputs)
                app_fps = sum(counts) / len(counts) / args.seconds
                raw_fps = sum(raw) / len(raw) / args.seconds
                app_frame = cpu / max(1, sum(counts) / len(counts))
                raw_frame = raw_cpu / max(1, sum(raw) / len(raw))
                fps.setdefault(case, []).append((app_fps, app_frame))
                ratio = raw_fps / app_fps if app_fps > 0 else float("inf")
                print("%s, run %d: Orvane %.2f frames/s on each output (%s presented in %.0f s, %.0f ms of CPU a "
                      "frame; its main window %d pictures), raw GL %.2f (%s, %.0f ms): ratio %.2f, CPU a frame %.2fx (%s)"
                      % (case, run + 1, app_fps, "+".join(map(str, counts)), args.seconds, 1000 * app_frame,
                         main_pictures,
                         raw_fps, "+".join(map(str, raw)), 1000 * raw_frame, ratio,
                         app_frame / raw_frame if raw_frame > 0 else float("inf"), machine_load()), flush=True)
        if "players" in fps and "still" in fps:
            def mean(case, i):
                return sum(r[i] for r in fps[case]) / len(fps[case])
            video, still = mean("players", 0), mean("still", 0)
            print("64 players, video against a still picture: %.2f against %.2f frames/s (%.2fx), "
                  "%.0f against %.0f ms of CPU a frame (%.2fx; goal 1.3x)"
                  % (video, still, still / video if video > 0 else float("inf"), 1000 * mean("players", 1),
                     1000 * mean("still", 1), mean("players", 1) / mean("still", 1) if mean("still", 1) > 0
                     else float("inf")), flush=True)
    finally:
        work.close()
        if own:
            own.close()


if __name__ == "__main__":
    main()
