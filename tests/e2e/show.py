#!/usr/bin/env python3
"""A show played on the real Orvane executable in its default (multi-threaded)
mode, through real X input on a private Xvfb server of two screens: shapes
drawn with the canvas keys, a look from the Tools menu's presets, a video clip added
through the sources panel, a full-screen output on the second screen blacked
out and brought back with oscsend, then the pointer hovering over the canvas and dragging a shape for the given time.

Every second a _NET_WM_PING goes to the main window: once the start-up has
settled (SETTLED_AFTER), the GUI thread must answer each within 250 ms, or the
run fails with the late answers listed; while a step opens a dialog for the
first time (which builds that window's GL context, scene graph and shaders on
the GUI thread, as the main window's first showing does) it has a second (--trace-late takes the GUI thread's
stack at each late ping instead). A ping unanswered for several seconds is a
freeze: the run stops with a backtrace of every thread. SIGTERM must end the
run with exit code 0 and "Exit success ! :)" in the log, and the log must
report no lock-order inversion (ORVANE_LOCK_ORDER_CHECK=1). The machine's
load is part of what is measured: the test command runs it alone.

It prints the CPU use at rest, with none and with shapes drawn (more than
REST_CPU_AT_MOST with shapes fails), and with 64 animated shapes and one output,
the start-up time of the benchmark records and the memory (RSS) over the
run; --csv writes the memory samples. tools/soak.sh runs it for an hour.

    show.py --orvane build/Orvane [--seconds 60] [--csv rss.csv] [--sample-every 5]
"""

import argparse
import glob
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orvane_run import Failure, Home, OwnDisplay, Program, wait_until  # noqa: E402
import xdisplay  # noqa: E402

ANSWER_WITHIN = 0.25   # seconds the GUI thread has to answer a ping
# The start-up has settled this many seconds after the program logged
# "Start-up finished" with its main window mapped, when the probe starts: the
# first showing of the window (Qt Quick building its scene graph and
# shaders, the first frames of the render thread) is in that second. Answers
# to pings sent before it are listed, not failed.
SETTLED_AFTER = 1.0
# What a ping sent while a step opens a window has: a dialog's first showing
# builds its own GL context, scene graph and shaders on the GUI thread (a
# quarter of a second on llvmpipe, more on a loaded machine). Answers between
# ANSWER_WITHIN and this are listed, not failed.
WINDOW_OPENS_WITHIN = 1.0
FROZEN_AFTER = 5.0     # an unanswered ping this old is a freeze
TRACE_TIMEOUT = 130.0  # the longest a stack taken with --trace-late holds the program
PROBE_EVERY = 1.0
START_TIMEOUT = 90.0
QUIT_TIMEOUT = 60.0
# At rest the program wakes for its timers only (a few per cent of a core);
# the frames that show the last change may still be drawn while it is
# measured (20 % here). A render loop that never rests takes several cores.
REST_CPU_AT_MOST = 100
MEASURE_SECONDS = 10.0

# Places in the main window at 1920x1080, measured on its screen (Qt's own
# style and font). The menu bar's titles, from the window's left edge:
MENU_TITLE_X = {"File": 20, "Controls": 112, "Output": 176, "Help": 273, "Tools": 319}
MENU_BAR_Y = 10
# The eye of the first group's row in the left panel's layers list.
LAYERS_GROUP_EYE = (198, 108)
# A menu's entries, from the menu's top: the first centre, then one a row
# (a separator takes 2 px more).
MENU_FIRST_ENTRY_Y = 12
MENU_ROW = 25
TOOLS_PRESETS_Y = 191      # the "Presets" submenu of Tools, below the controllers' rows
PRESETS_GROUP_EFFECTS = 2       # "Group Effects Presets..." opens a menu at the pointer
PRESETS_RESET_Y = 8             # its "Reset values (Default OV)", from the menu's top
PRESETS_RANDOMIZE_Y = 27        # its "Randomize values", past a separator
OUTPUT_FULLSCREEN_Y = 37   # "Fullscreen", below the "Display" header
FULLSCREEN_SECOND_SCREEN = 1    # the second screen's entry
SOURCES_ADD_VIDEO_AT = 0.06         # "Video, GIF, Image", the first of the add menu's entries
# The canvas's zoom field (a float spin box) in the zoom bar over the canvas.
ZOOM_FIELD_AT = (900, 35)
# The right dock's buttons, from the window's top-right corner: "Effects",
# "SourcesBin" and "pb_masterShadersPanel" each show their panel beside the
# dock (and hide the others); a second press hides it again.
EFFECTS_BUTTON_FROM_TOP_RIGHT = (21, 90)
SOURCES_BUTTON_FROM_TOP_RIGHT = (21, 188)
MASTER_SHADERS_BUTTON_FROM_TOP_RIGHT = (21, 287)
# The sources panel's add button and the master shaders panel's "+", each
# from the window's top-right corner, their panel shown.
# The sequencer's first two cells along the window's bottom, as boxes (dx,
# dy from the bottom-left corner, width, height): a click on the second
# one's "+" adds a sequence there, a click on the first edits it again.
SEQUENCER_CELLS_FROM_BOTTOM_LEFT = ((5, 120, 112, 52), (123, 120, 112, 52))
# An empty stretch of the sequencer's header, where the pointer rests so
# that no button of a cell is drawn hovered in the grabs.
SEQUENCER_HEADER_FROM_BOTTOM_LEFT = (900, 140)
# A cell's menu opened from the sequencer's first row ends at the window's
# bottom edge: its first entry, "Duplicate", this far above it.
SEQUENCER_MENU_DUPLICATE_FROM_BOTTOM = 142
SOURCES_ADD_FROM_TOP_RIGHT = (76, 86)
# The first tile's thumbnail and "Set" in the sources panel, the right part
# of the settings panel "Set" opens beside the canvas (its buttons, sliders
# and texts, clear of the canvas's picture at the fitted zoom), and an empty
# place of the sources panel, whose press closes the settings again.
SOURCES_FIRST_TILE_BOX_FROM_TOP_RIGHT = (372, 112, 60, 40)
SOURCES_FIRST_TILE_SET_FROM_TOP_RIGHT = (354, 183)
SOURCE_SETTINGS_BOX_FROM_TOP_RIGHT = (630, 115, 230, 200)
SOURCES_EMPTY_FROM_TOP_RIGHT = (220, 700)
MASTER_SHADERS_ADD_FROM_TOP_RIGHT = (130, 86)
# In the Group Effects panel, from the window's top-right corner; the panel
# takes the whole height beside the dock, so that its pages fit unscrolled.
EFFECTS_PANEL_WHEEL_FROM_TOP_RIGHT = (288, 142)    # over the category rows
SPECIAL_CHECKBOX_FROM_TOP_RIGHT = (210, 142)       # the Special row's checkbox
BORDER_MODES_FROM_TOP_RIGHT = (352, 291, 212, 32)  # the border's mode buttons
BORDER_HALF_FROM_TOP_RIGHT = (219, 307)
ROTATION_ROW_FROM_TOP_RIGHT = (210, 174)           # the Rotation category's checkbox
ROTATION_NAME_FROM_TOP_RIGHT = (149, 174)          # its name, which gives the category the focus
ROTATION_PATH_FROM_TOP_RIGHT = (337, 244)          # the title of the Rotation tab's Path section
ROTATION_AXIS_Y_FROM_TOP_RIGHT = (189, 275)        # the Y axis toggle, the Path section unfolded
ROTATION_AXES_FROM_TOP_RIGHT = (282, 263, 170, 25)  # the row of the three axis toggles

CONTROLLERS_MIDI, CONTROLLERS_OSC = 0, 1    # rows of the Tools menu
CHECK_FOR_UPDATES_OK_AT = 0.77    # the message's Ok button, from its top
HELP_CHECK_FOR_UPDATES_Y = 216    # "Check for Updates...", under two headers and two separators
# "Controls Settings..." and "Edit MIDI Assignments" of the Controls menu.
CONTROLLERS_CONTROLS_Y = 191
CONTROLLERS_EDIT_MIDI_Y = 114
OSC_MESSAGE = ("/orvane/e2e", "f", "0.5")
BLACK_AT_MOST = 16    # the brightest channel value of a blacked-out output

LOCK_ORDER = re.compile(r"Lock order|(ov_assert failed|ov_verify failed).*lock order", re.IGNORECASE)
CHECK_FAILED = re.compile(r"ov_assert failed|ov_verify failed")


def last_lines(log, count):
    """The log's last lines, a run of one message told once with its count."""
    lines = []
    for line in log.splitlines():
        message = line.split(" - ", 1)[1] if " - " in line else line
        if lines and lines[-1][1] == message:
            lines[-1][2] += 1
        else:
            lines.append([line, message, 1])
    return [line if n == 1 else "%s  (%d times)" % (line, n) for line, _, n in lines[-count:]]


def free_udp_ports(first):
    """Two neighbouring UDP ports of the loopback that nothing holds now, from
    first up: the input and, one above, the feedback port (another run's
    feedback port must not become this one's input)."""
    for port in range(first, first + 200, 2):
        probes = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2)]
        try:
            for offset, probe in enumerate(probes):
                probe.bind(("127.0.0.1", port + offset))
            return port
        except OSError:
            continue
        finally:
            for probe in probes:
                probe.close()
    raise Failure("no two free UDP ports from %d" % first)


def prepare_controller_settings(home):
    """OSC on, on a free port, in the new user's settings file before the
    program starts; returns the port."""
    port = free_udp_ports(7800)
    path = home.file(".config/Norvik/Orvane.conf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "a") as f:
        f.write("[osc]\nenabled=true\ninputPort=%d\noutputPort=%d\n" % (port, port + 1))
    return port


def grab(display, geometry):
    """The pixels of a part of the screen, as raw RGB bytes."""
    return subprocess.run(
        ["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-video_size", "%dx%d" % (geometry.width, geometry.height),
         "-i", "%s+%d,%d" % (display, geometry.x, geometry.y), "-frames:v", "1", "-f", "rawvideo",
         "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE, check=True).stdout


def save_screenshot(display, geometry, path):
    subprocess.run(
        ["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
         "%dx%d" % (geometry.width, geometry.height), "-i", "%s+%d,%d" % (display, geometry.x, geometry.y),
         "-frames:v", "1", path], check=True)


class Watch(threading.Thread):
    """Pings the GUI thread every second on a connection of its own. With
    trace, a ping not answered within ANSWER_WITHIN has the GUI thread's stack
    taken through gdb (which stops the program meanwhile: the answer times
    are then only a diagnosis), while tracing is on: the steps that wait for
    a menu or a window turn it off."""

    def __init__(self, window, display, trace=None):
        super().__init__(daemon=True)
        self._probe = xdisplay.PingProbe(window, display)
        self._halt = threading.Event()
        self._trace = trace
        self._tracing = threading.Event()
        self._tracing.set()
        self._opening = threading.Event()
        self.lock = threading.Lock()
        self.answers = []       # (seconds into the run, answer time, sent while a window opened) of every answer
        self.stacks = []        # (seconds into the run, the GUI thread's stack) of late pings, with trace
        self.frozen = None      # seconds into the run of a ping never answered
        self.started = time.monotonic()

    def run(self):
        while not self._halt.is_set():
            sent = time.monotonic()
            serial = self._probe.send()
            opening = self._opening.is_set()
            trace = self._trace if self._tracing.is_set() else None
            answered = self._probe.wait(serial, ANSWER_WITHIN if trace else FROZEN_AFTER)
            if not answered and trace:
                stack = self._trace()
                with self.lock:
                    self.stacks.append((sent - self.started, stack))
                # gdb held the program meanwhile: the freeze counts from now.
                answered = self._probe.wait(serial, FROZEN_AFTER)
            took = time.monotonic() - sent
            with self.lock:
                if not answered:
                    self.frozen = sent - self.started
                    return
                self.answers.append((sent - self.started, took, opening))
            self._halt.wait(max(0.0, PROBE_EVERY - took))

    def opening(self, on):
        """On while a step opens a window: its pings are held to
        WINDOW_OPENS_WITHIN, not ANSWER_WITHIN."""
        if on:
            self._opening.set()
        else:
            self._opening.clear()

    def tracing(self, on):
        if on:
            self._tracing.set()
        else:
            self._tracing.clear()

    def figures(self):
        """The answers, the answers of the settled run (sent from SETTLED_AFTER
        on) later than they may be, those of the start-up and those of the
        steps that opened windows later than ANSWER_WITHIN but in time."""
        with self.lock:
            answers = list(self.answers)
        settled = [a for a in answers if a[0] >= SETTLED_AFTER]
        late = [(t, took) for t, took, opening in settled
                if took > (WINDOW_OPENS_WITHIN if opening else ANSWER_WITHIN)]
        opened = [(t, took) for t, took, opening in settled if opening and ANSWER_WITHIN < took <= WINDOW_OPENS_WITHIN]
        start = [(t, took) for t, took, _ in answers if t < SETTLED_AFTER and took > ANSWER_WITHIN]
        return [(t, took) for t, took, _ in answers], late, start, opened

    def stop(self):
        if self._halt.is_set():
            return
        self._halt.set()
        self.join(FROZEN_AFTER + 1 + (TRACE_TIMEOUT if self._trace else 0))
        self._probe.close()


class Show:
    def __init__(self, args):
        self.args = args
        self.samples = []       # (seconds, rss KiB, threads)
        self.figures = []       # (name, text)
        self.display = None
        self.home = None
        self.app = None
        self.watch = None

    # ---- set-up

    def start(self):
        self.display = OwnDisplay(screens=["1920x1080x24", "1280x720x24"]) if self.args.own_display else None
        name = self.display.name if self.display else os.environ.get("DISPLAY", "")
        if not name:
            raise Failure("no X display: give --own-display or set DISPLAY")
        self.display_name = name
        self.home = Home(keep=self.args.keep_home)
        self.osc_port = prepare_controller_settings(self.home)
        self.clip = self.home.file("clip.mp4")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=4",
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", self.clip], check=True)
        self.benchmark_dir = self.home.file("benchmark")
        env = self.home.environment({
            "DISPLAY": name,
            "ORVANE_NO_MODAL_DIALOGS": "1",
            "ORVANE_LOCK_ORDER_CHECK": "1",
            "LIBGL_ALWAYS_SOFTWARE": os.environ.get("LIBGL_ALWAYS_SOFTWARE", "1"),
            "GALLIUM_DRIVER": os.environ.get("GALLIUM_DRIVER", "llvmpipe"),
            "QT_XCB_GL_INTEGRATION": os.environ.get("QT_XCB_GL_INTEGRATION", "xcb_glx"),
        })
        env.pop("QT_QPA_PLATFORM", None)
        self.x = xdisplay.XDisplay(name)
        self.app = Program(self.args.orvane, ["--benchmark=" + self.benchmark_dir], self.home, env)
        self.app.wait_for_log("Start-up finished", START_TIMEOUT)
        window = wait_until(self.main_window, START_TIMEOUT, "the main window to be mapped", alive=self.app.alive)
        self.window, self.where = window[0], window[2]
        self.t0 = time.monotonic()
        self.watch = Watch(self.window, name, self.app.gui_stack if self.args.trace_late else None)
        self.watch.start()
        # The steps below wait on the GUI thread with pings of their own.
        self.settler = xdisplay.PingProbe(self.window, name, first_serial=1 << 24)
        print("main window %s, probe started" % self.where, flush=True)

    def main_window(self):
        for window in self.x.windows_of(self.app.pid):
            if window[3] == 0 and window[1].startswith("Orvane") and window[2].width >= 800:
                return window
        return None

    # ---- waiting

    def check(self):
        """Raises Failure on a freeze or an ended program."""
        if self.watch is not None:
            with self.watch.lock:
                frozen = self.watch.frozen
            if frozen is not None:
                raise Failure("the GUI thread froze: a ping sent %.1f s into the run had no answer in %.0f s"
                              % (frozen, FROZEN_AFTER))
        if not self.app.alive():
            raise Failure("the program ended during the run (exit code %s)" % self.app.process.returncode)

    def settle(self):
        """Waits until the GUI thread has handled every input sent so far.
        Qt answers a ping as it reads it, but queues input for later in the
        same pass of its loop: the second answer comes after that pass."""
        self.x.sync()
        for _ in range(2):
            if not self.settler.round_trip(FROZEN_AFTER + (TRACE_TIMEOUT if self.args.trace_late else 0)):
                self.check()
                raise Failure("the GUI thread did not answer after an input")

    def popups(self):
        return self.x.popups_of(self.app.pid, self.window)

    def wait_popups_change(self, before, what):
        """The windows that opened since `before`, once one has. A menu that
        the step closes can outlive, for a moment, the click that opened the
        next one: it is never taken for the new one."""
        self.settle()
        return wait_until(lambda: {w: g for w, g in self.popups().items() if w not in before}, 10, what,
                          alive=self.app.alive)

    @staticmethod
    def only_popup(popups):
        if len(popups) != 1:
            raise Failure("one menu was to open, not %d" % len(popups))
        return next(iter(popups.values()))

    def wait_window(self, title, what, screen=None, timeout=20):
        def found():
            for w in self.x.windows_of(self.app.pid):
                if w[1] == title and (screen is None or w[3] == screen):
                    return w
            return None
        return wait_until(found, timeout, what, alive=self.app.alive)

    # ---- input

    def at(self, fx, fy):
        """A point of the canvas area, as fractions of the main window."""
        return self.where.at(fx, fy)

    def show_panel(self, button, point, what):
        """Clicks a button of the right dock and waits until its panel shows
        at point: a click sent before would reach the canvas under it."""
        probe = xdisplay.Geometry(point[0] - 8, point[1] - 8, 16, 16)
        before = self.stable_grab(probe)
        self.click(button)
        wait_until(lambda: grab(self.display_name, probe) != before, 10, what, alive=self.app.alive)
        self.settle()

    def from_top_right(self, offset):
        """A point (dx, dy), or a box (dx, dy, width, height), placed from
        the main window's top-right corner."""
        x, y = self.where.x + self.where.width - offset[0], self.where.y + offset[1]
        return (x, y) if len(offset) == 2 else xdisplay.Geometry(x, y, offset[2], offset[3])

    def key(self, keys):
        self.x.key(keys)
        self.settle()

    def open_menu(self, title):
        """Clicks a title of the menu bar; returns its menu's geometry."""
        before = self.popups()
        self.x.click(self.where.x + MENU_TITLE_X[title], self.where.y + MENU_BAR_Y)
        return self.only_popup(self.wait_popups_change(before, "the %s menu to open" % title))

    def entry(self, menu, row=None, y=None):
        """The centre of a menu's entry, by row or by its height in the menu."""
        return (menu.x + menu.width // 2, menu.y + (y if y is not None else MENU_FIRST_ENTRY_Y + row * MENU_ROW))

    def click(self, point):
        self.x.click(*point)
        self.settle()

    def drag(self, start, end, steps=12, pace=1 / 60):
        self.x.move(*start)
        self.x.button(True)
        for i in range(1, steps + 1):
            self.x.move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(pace)
        self.x.button(False)

    # ---- the show

    def draw_shapes(self):
        self.shapes = []
        for keys, fx, fy in (("shift+r", 0.30, 0.45), ("shift+t", 0.40, 0.35),
                             ("shift+o", 0.45, 0.60), ("shift+r", 0.55, 0.42)):
            point = self.at(fx, fy)
            self.click(point)
            self.key(keys)
            self.shapes.append(point)

    def hide_group(self):
        """The eye of the first group's row in the layers panel hides the
        group's shapes on the canvas; a second click shows them again."""
        shapes = xdisplay.Geometry(*self.at(0.25, 0.30), int(self.where.width * 0.35), int(self.where.height * 0.35))
        shown = self.stable_grab(shapes)
        eye = (self.where.x + LAYERS_GROUP_EYE[0], self.where.y + LAYERS_GROUP_EYE[1])
        self.click(eye)
        wait_until(lambda: grab(self.display_name, shapes) != shown, 10,
                   "the group's shapes to be hidden from the layers panel", alive=self.app.alive)
        hidden = self.stable_grab(shapes)
        self.click(eye)
        # Shown again, drawn as a selection may now draw them.
        wait_until(lambda: grab(self.display_name, shapes) != hidden, 10,
                   "the group's shapes to show again", alive=self.app.alive)

    def canvas_menu(self):
        """A right click on a shape opens the canvas menu; Escape closes it,
        and the shape's Ctrl+D then Ctrl+Z duplicate and take it back."""
        shape = self.shapes[0]
        self.click(shape)
        before = self.popups()
        self.x.click(shape[0], shape[1], number=3)
        self.only_popup(self.wait_popups_change(before, "the canvas menu to open"))
        self.key("Escape")
        wait_until(lambda: self.popups() == before, 10, "the canvas menu to close", alive=self.app.alive)
        self.x.move(*shape)
        self.key("ctrl+d")
        self.key("ctrl+z")

    def type_zoom(self):
        """Types a zoom into the canvas's zoom field and confirms it with Return,
        which hands the keyboard back to the window; then zooms back to fit."""
        self.click((self.where.x + ZOOM_FIELD_AT[0], self.where.y + ZOOM_FIELD_AT[1]))
        self.key("ctrl+a")
        self.x.type_text("150")
        self.key("Return")
        self.key("ctrl+0")

    def outline(self):
        """The Effects button shows the Group Effects panel on the selected
        group's border; at its top, it shows the border's modes, of
        which "Half" is chosen; Ctrl+Z over the canvas takes the choice back.
        The button then hides the panel again."""
        effects = self.from_top_right(EFFECTS_BUTTON_FROM_TOP_RIGHT)
        self.click(effects)
        wheel = self.from_top_right(EFFECTS_PANEL_WHEEL_FROM_TOP_RIGHT)
        for _ in range(12):
            self.x.click(wheel[0], wheel[1], number=4)
        self.settle()
        modes = self.from_top_right(BORDER_MODES_FROM_TOP_RIGHT)
        basic = self.stable_grab(modes)
        self.click(self.from_top_right(BORDER_HALF_FROM_TOP_RIGHT))
        self.x.move(*self.at(0.5, 0.3))
        self.settle()
        wait_until(lambda: grab(self.display_name, modes) != basic, 10, "the border's Half mode to show as chosen",
                   alive=self.app.alive)
        self.key("ctrl+z")
        wait_until(lambda: grab(self.display_name, modes) == basic, 10, "Ctrl+Z to bring the border's Basic mode back",
                   alive=self.app.alive)
        self.click(effects)
        print("the Group Effects panel chose the border's Half mode; Ctrl+Z took it back", flush=True)

    def rotate(self):
        """The Effects button shows the Group Effects panel; the Rotation
        row's checkbox switches the selected group's rotation on and shows
        the transformation page, whose Path section, unfolded, turns the
        group around its Y axis too; Ctrl+Z over the canvas takes the axis
        back, then the rotation. The button then hides the panel again."""
        effects = self.from_top_right(EFFECTS_BUTTON_FROM_TOP_RIGHT)
        self.click(effects)
        wheel = self.from_top_right(EFFECTS_PANEL_WHEEL_FROM_TOP_RIGHT)
        for _ in range(12):
            self.x.click(wheel[0], wheel[1], number=4)
        self.settle()
        row = self.from_top_right(ROTATION_ROW_FROM_TOP_RIGHT)
        row_box = xdisplay.Geometry(row[0] - 8, row[1] - 8, 16, 16)
        # The focus first, so that the row looks the same before and after
        # but for its checkbox; the pointer rests away from the rows.
        self.click(self.from_top_right(ROTATION_NAME_FROM_TOP_RIGHT))
        self.x.move(*self.at(0.5, 0.3))
        self.settle()
        off = self.stable_grab(row_box)
        self.click(row)
        self.x.move(*self.at(0.5, 0.3))
        self.settle()
        wait_until(lambda: grab(self.display_name, row_box) != off, 10, "the Rotation row to show as on",
                   alive=self.app.alive)
        self.click(self.from_top_right(ROTATION_PATH_FROM_TOP_RIGHT))
        axes = self.from_top_right(ROTATION_AXES_FROM_TOP_RIGHT)
        before = self.stable_grab(axes)
        self.click(self.from_top_right(ROTATION_AXIS_Y_FROM_TOP_RIGHT))
        wait_until(lambda: grab(self.display_name, axes) != before, 10, "the Y axis to show as on",
                   alive=self.app.alive)
        self.x.move(*self.at(0.5, 0.3))
        self.settle()
        self.key("ctrl+z")
        wait_until(lambda: grab(self.display_name, axes) == before, 10, "Ctrl+Z to take the Y axis back",
                   alive=self.app.alive)
        self.key("ctrl+z")
        wait_until(lambda: grab(self.display_name, row_box) == off, 10, "Ctrl+Z to switch the rotation off",
                   alive=self.app.alive)
        self.click(effects)
        print("the Group Effects panel turned the group on its Y axis too; Ctrl+Z took both back", flush=True)

    def give_look(self):
        menu = self.open_menu("Tools")
        before = self.popups()
        self.click(self.entry(menu, y=TOOLS_PRESETS_Y))
        presets = wait_until(lambda: [g for w, g in self.popups().items() if w not in before], 10,
                             "the Presets menu", alive=self.app.alive)[0]
        before = self.popups()
        self.click(self.entry(presets, PRESETS_GROUP_EFFECTS))
        opened = self.wait_popups_change(before, "the group effects presets menu")
        looks = self.only_popup(opened)
        # On the way down "Reset values (Default OV)" previews the defaults;
        # "Randomize values" (past a separator) puts the group back, and a
        # click randomizes it.
        self.x.move(looks.x + looks.width // 2, looks.y + PRESETS_RESET_Y)
        self.settle()
        self.click((looks.x + looks.width // 2, looks.y + PRESETS_RANDOMIZE_Y))
        wait_until(lambda: not set(opened) & set(self.popups()), 10, "the group effects presets menu to close",
                   alive=self.app.alive)

    def fill_and_undo(self):
        """Opens the Group Effects panel, switches the selected group's special
        fill on with its row's checkbox, takes it back with Ctrl+Z and closes
        the panel again (the sources panel's button moves while it shows)."""
        effects = self.from_top_right(EFFECTS_BUTTON_FROM_TOP_RIGHT)
        special = self.from_top_right(SPECIAL_CHECKBOX_FROM_TOP_RIGHT)
        self.show_panel(effects, special, "the Group Effects panel to show")
        self.click(special)
        self.x.move(*self.shapes[0])
        self.key("ctrl+z")
        self.click(effects)

    def add_video(self):
        # The sources panel shows by its button in the right dock.
        add = self.from_top_right(SOURCES_ADD_FROM_TOP_RIGHT)
        self.show_panel(self.from_top_right(SOURCES_BUTTON_FROM_TOP_RIGHT), add, "the sources panel to show")
        # As a person does: the pointer rests on the button, once the window
        # has handled what came before (the closed dialog), then clicks.
        self.x.move(*add)
        self.settle()
        before = self.popups()
        self.x.click(*add)
        menu = self.only_popup(self.wait_popups_change(before, "the sources panel's add menu"))
        self.click(menu.at(0.5, SOURCES_ADD_VIDEO_AT))
        tile = self.from_top_right(SOURCES_FIRST_TILE_BOX_FROM_TOP_RIGHT)
        empty_tile = grab(self.display_name, tile)
        dialog = self.wait_window("Add media", "the Add media file dialog")
        # With no window manager the keys go to the window under the pointer.
        self.x.move(*dialog[2].at(0.5, 0.5))
        self.settle()
        self.x.type_text(self.clip)
        self.key("Return")
        wait_until(lambda: not any(w[1] == "Add media" for w in self.x.windows_of(self.app.pid)), 20,
                   "the Add media dialog to close", alive=self.app.alive)
        wait_until(lambda: grab(self.display_name, tile) != empty_tile, 20, "the clip's tile to show",
                   alive=self.app.alive)
        self.source_settings()
        # A player, and the clip dropped on it as from a file manager: it plays there.
        player = self.at(0.62, 0.70)
        self.click(player)
        self.key("shift+p")
        drop = xdisplay.FileDrop(self.display_name)
        try:
            taken = drop.drop(self.clip, player[0], player[1], self.window)
        finally:
            drop.close()
        if not taken:
            raise Failure("the canvas did not take the clip dropped on the player")
        self.settle()

    def source_settings(self):
        """The clip's "Set" opens its settings beside the canvas: a dark panel
        whose texts read on it (not the platform's light face); a press
        elsewhere closes it."""
        labels = self.from_top_right(SOURCE_SETTINGS_BOX_FROM_TOP_RIGHT)
        before = self.stable_grab(labels)
        self.click(self.from_top_right(SOURCES_FIRST_TILE_SET_FROM_TOP_RIGHT))
        wait_until(lambda: grab(self.display_name, labels) != before, 10, "the clip's settings to show",
                   alive=self.app.alive)
        shown = self.stable_grab(labels)
        pixels = [shown[i:i + 3] for i in range(0, len(shown), 3)]
        dark = sum(1 for p in pixels if max(p) < 0x50)
        light = sum(1 for p in pixels if min(p) > 0xa0)
        if dark < 0.5 * len(pixels) or light == 0:
            raise Failure("the clip's settings are not dark with light texts: %d of %d pixels dark, %d light"
                          % (dark, len(pixels), light))
        self.click(self.from_top_right(SOURCES_EMPTY_FROM_TOP_RIGHT))
        wait_until(lambda: grab(self.display_name, labels) == before, 10, "the clip's settings to close",
                   alive=self.app.alive)
        print("the clip's settings showed dark with light texts and closed", flush=True)

    def save_project(self):
        """File > Save: the "Save Project As..." dialog takes a name typed
        in, and the project folder with its file appears."""
        menu = self.open_menu("File")
        self.click(self.entry(menu, y=MENU_FIRST_ENTRY_Y + 3 * MENU_ROW + 2))  # "Save", below a separator
        dialog = self.wait_window("Save Project As...", "the Save Project As dialog")
        folder = self.home.file("show")
        # With no window manager the keys go to the window under the pointer
        # whenever the dialog's own focus request reached the server before
        # its window was mapped.
        self.x.move(*dialog[2].at(0.5, 0.5))
        self.settle()
        self.key("ctrl+a")
        self.x.type_text(folder)
        self.key("Return")
        wait_until(lambda: os.path.isfile(os.path.join(folder, "show.ov")), 20, "the saved project",
                   alive=self.app.alive)
        print("project saved through File > Save into %s" % folder, flush=True)

    def open_output(self):
        menu = self.open_menu("Output")
        before = self.popups()
        self.x.click(*self.entry(menu, y=OUTPUT_FULLSCREEN_Y))
        self.settle()
        screens = wait_until(lambda: [g for w, g in self.popups().items() if w not in before], 10,
                             "the Fullscreen menu", alive=self.app.alive)
        self.click(self.entry(screens[0], FULLSCREEN_SECOND_SCREEN))
        output = self.wait_window("Orvane", "the output window on the second screen", screen=1)
        print("output window %s on screen 1" % output[2], flush=True)

    def blackout(self):
        """oscsend's "/sequences/blackout" clears the output on the second
        screen; the edited sequence's "/sequences/edited/play" brings it back."""
        output = self.wait_window("Orvane", "the output window", screen=1)[2]
        screen = "%s.1" % self.display_name.split(".")[0]

        def lit():
            return max(grab(screen, output)) > BLACK_AT_MOST

        def osc(address):
            subprocess.run(["oscsend", "localhost", str(self.osc_port), address, "f", "1"], check=True)

        wait_until(lit, 20, "the output to show the sequence", alive=self.app.alive)
        osc("/sequences/blackout")
        wait_until(lambda: not lit(), 20, "the output to black out after /sequences/blackout", alive=self.app.alive)
        save_screenshot(screen, output, self.home.file("blackout.png"))
        osc("/sequences/edited/play")
        wait_until(lit, 20, "the output to show the sequence again after /sequences/edited/play",
                   alive=self.app.alive)
        print("OSC /sequences/blackout blacked out the output, /sequences/edited/play brought it back", flush=True)

    def add_sequence(self):
        """The sequencer's "+" in an empty cell adds a sequence there, framed
        as the edited one; a click on the first cell edits that one again."""
        first, second = (xdisplay.Geometry(self.where.x + dx, self.where.y + self.where.height - dy, w, h)
                         for dx, dy, w, h in SEQUENCER_CELLS_FROM_BOTTOM_LEFT)
        rest = (self.where.x + SEQUENCER_HEADER_FROM_BOTTOM_LEFT[0],
                self.where.y + self.where.height - SEQUENCER_HEADER_FROM_BOTTOM_LEFT[1])
        for cell, what in ((second, "the new sequence in the sequencer's second cell"),
                           (first, "the first sequence framed as edited again")):
            self.x.move(*rest)
            before = self.stable_grab(cell)
            self.click((cell.x + cell.width // 2, cell.y + cell.height // 2))
            self.x.move(*rest)
            wait_until(lambda: self.stable_grab(cell) != before, 10, what, alive=self.app.alive)
        print("the sequencer's + added a sequence; a click on the first cell edited it again", flush=True)

    def duplicate_sequence(self):
        """The first cell's menu "Duplicate" puts a copy of it beside it: the
        sequence added before moves one cell on, into the third cell."""
        first, second = (xdisplay.Geometry(self.where.x + dx, self.where.y + self.where.height - dy, w, h)
                         for dx, dy, w, h in SEQUENCER_CELLS_FROM_BOTTOM_LEFT)
        third = xdisplay.Geometry(2 * second.x - first.x, second.y, second.width, second.height)
        rest = (self.where.x + SEQUENCER_HEADER_FROM_BOTTOM_LEFT[0],
                self.where.y + self.where.height - SEQUENCER_HEADER_FROM_BOTTOM_LEFT[1])
        self.x.move(*rest)
        before = self.stable_grab(third)
        press = (first.x + 20, first.y + first.height // 2)
        self.x.click(*press, number=3)
        self.settle()
        # The menu opens at the press, pushed up to end at the window's
        # bottom edge; "Duplicate" is its first entry.
        self.click((press[0] + 30, self.where.y + self.where.height - SEQUENCER_MENU_DUPLICATE_FROM_BOTTOM))
        self.x.move(*rest)
        wait_until(lambda: self.stable_grab(third) != before, 10, "the moved sequence in the sequencer's third cell",
                   alive=self.app.alive)
        print("the first cell's Duplicate put a copy beside it", flush=True)

    def use(self, seconds):
        """Hovers over the canvas and drags a shape back and forth."""
        end = time.monotonic() + seconds
        shape = self.shapes[0]
        away = (shape[0] + 120, shape[1] + 40)
        forth = True
        next_sample = time.monotonic()
        while time.monotonic() < end:
            self.check()
            if time.monotonic() >= next_sample:
                self.sample()
                next_sample += self.args.sample_every
            for i in range(60):
                x, y = self.at(0.35 + 0.15 * (i / 60.0), 0.30 + 0.3 * abs(30 - i) / 30.0)
                self.x.move(x, y)
                time.sleep(1 / 60)
            self.drag(shape if forth else away, away if forth else shape)
            forth = not forth
        self.sample()

    def snapshot(self):
        """Ctrl+Shift+P saves the edited sequence as a JPEG in the export
        folder and says so in a dialog, which Escape closes."""
        self.x.move(*self.at(0.5, 0.5))
        self.settle()
        self.key("ctrl+shift+p")
        pattern = self.home.file("Documents/Orvane/Export/*.jpg")
        wait_until(lambda: glob.glob(pattern), 20, "the snapshot's JPEG", alive=self.app.alive)
        dialog = self.wait_window("Export as Image...", "the snapshot dialog")
        print("snapshot %s" % os.path.basename(glob.glob(pattern)[0]), flush=True)
        self.close_dialog(dialog, "Export as Image...")

    def open_controller_dialog(self, row, title):
        """Opens an entry of the Tools menu; returns its dialog."""
        menu = self.open_menu("Tools")
        self.click(self.entry(menu, row))
        return self.wait_window(title, "the %s dialog" % title)

    def close_dialog(self, dialog, title):
        """Escape closes it (the keys go to the window under the pointer)."""
        self.x.move(*dialog[2].at(0.5, 0.5))
        self.settle()
        self.key("Escape")
        wait_until(lambda: not any(w[0] == dialog[0] for w in self.x.windows_of(self.app.pid)),
                   10, "the %s dialog to close" % title, alive=self.app.alive)

    def stable_grab(self, geometry):
        """The dialog once two grabs in a row agree (its answers have come)."""
        def same():
            self.settle()
            first = grab(self.display_name, geometry)
            self.settle()
            return first if grab(self.display_name, geometry) == first else None
        return wait_until(same, 10, "the dialog to stop changing", alive=self.app.alive)

    def shortcuts_and_preferences(self):
        """Ctrl+/ opens the keyboard shortcuts list and Ctrl+, the
        preferences, as their menu entries do; Escape closes each. (Before
        the output opens: the keys are the main window's while it has the
        keyboard.)"""
        for keys, what in (("ctrl+slash", "the keyboard shortcuts list"), ("ctrl+comma", "the preferences")):
            # A click on the empty end of the menu bar gives the window the
            # keyboard back after the menus of the steps before.
            self.click((self.where.x + 900, self.where.y + MENU_BAR_Y))
            self.x.move(*self.at(0.5, 0.5))
            self.settle()
            before = self.popups()
            self.key(keys)
            popups = self.wait_popups_change(before, what + " to open")
            opened = [(window, what, where) for window, where in popups.items() if window not in before]
            if len(opened) != 1:
                raise Failure("one window was to open for %s, not %d" % (what, len(opened)))
            self.close_dialog(opened[0], what)
        print("the keyboard shortcuts list and the preferences opened by their keys and closed", flush=True)

    def controllers(self):
        """The MIDI and OSC settings through the Tools menu, on their pages
        of the Controls window; an OSC message sent to the stored port shows
        on the OSC one."""
        midi = self.open_controller_dialog(CONTROLLERS_MIDI, "Controls")
        save_screenshot(self.display_name, midi[2], self.home.file("midi-settings.png"))
        self.close_dialog(midi, "Controls")
        osc = self.open_controller_dialog(CONTROLLERS_OSC, "Controls")
        before = self.stable_grab(osc[2])
        subprocess.run(["oscsend", "localhost", str(self.osc_port)] + list(OSC_MESSAGE), check=True)
        self.app.wait_for_log("First OSC message received: %s %s" % (OSC_MESSAGE[0], OSC_MESSAGE[2]), 20)
        wait_until(lambda: grab(self.display_name, osc[2]) != before, 10, "the OSC page to show the message",
                   alive=self.app.alive)
        save_screenshot(self.display_name, osc[2], self.home.file("osc-settings.png"))
        print("OSC message on port %d reached Orvane and the Controls window's OSC page" % self.osc_port, flush=True)
        self.close_dialog(osc, "Controls")

    def open_shader_library(self):
        """The right dock's master shaders button shows their panel, whose
        "+" opens the shader library dialog; Escape closes it without adding
        a shader, and the button hides the panel again."""
        button = self.from_top_right(MASTER_SHADERS_BUTTON_FROM_TOP_RIGHT)
        add = self.from_top_right(MASTER_SHADERS_ADD_FROM_TOP_RIGHT)
        self.show_panel(button, add, "the master shaders panel to show")
        self.click(add)
        dialog = self.wait_window("Shaders", "the shader library dialog")
        save_screenshot(self.display_name, dialog[2], self.home.file("shader-library.png"))
        print("the master shaders panel's + opened the shader library", flush=True)
        self.close_dialog(dialog, "Shaders")
        self.click(button)

    def edit_assignments(self):
        """MIDI learn mode on through the Controls menu (the Controls
        window opens at its MIDI page, the bindable controls take the learn
        colour); an Escape ends learn mode and leaves the window open, a
        second one closes it; "Controls Settings..." opens it again."""
        menu = self.open_menu("Controls")
        self.click(self.entry(menu, y=CONTROLLERS_EDIT_MIDI_Y))
        self.app.wait_for_log("Learn mode on: MIDI", 20)
        page = self.wait_window("Controls", "the Controls window")
        save_screenshot(self.display_name, self.where, self.home.file("midi-learn-mode.png"))
        self.x.move(*page[2].at(0.5, 0.5))
        self.key("Escape")
        self.app.wait_for_log("Learn mode off: MIDI", 20)
        if not any(w[0] == page[0] for w in self.x.windows_of(self.app.pid)):
            raise Failure("the Escape that ended learn mode closed the Controls window")
        self.close_dialog(page, "Controls")
        menu = self.open_menu("Controls")
        self.click(self.entry(menu, y=CONTROLLERS_CONTROLS_Y))
        controls = self.wait_window("Controls", "the Controls window from Controls Settings...")
        save_screenshot(self.display_name, controls[2], self.home.file("controls.png"))
        self.close_dialog(controls, "Controls")
        print("MIDI learn mode switched on through the Controls menu and off by Escape; Controls Settings..."
              " opened the Controls window", flush=True)

    def check_for_updates(self):
        """Help > Check for Updates... with no feed set says so, and asks no
        server; its Ok button closes the message."""
        menu = self.open_menu("Help")
        self.click(self.entry(menu, y=HELP_CHECK_FOR_UPDATES_Y))
        dialog = self.wait_window("Check for Updates", "the update check's message")
        self.click(dialog[2].at(0.5, CHECK_FOR_UPDATES_OK_AT))
        wait_until(lambda: not any(w[0] == dialog[0] for w in self.x.windows_of(self.app.pid)),
                   10, "the Check for Updates message to close", alive=self.app.alive)
        print("Check for Updates... said no update feed is set", flush=True)

    def make_64_animated(self):
        # Select all, duplicate: the look is the group's, so every copy has it.
        count = len(self.shapes)
        self.click(self.at(0.40, 0.85))
        while count < 64:
            self.key("ctrl+a")
            self.key("ctrl+d")
            count *= 2
        self.key("Escape")

    def timed(self, step, opens_window):
        """Runs a step; its span, in the pings' seconds, places a late answer."""
        begin = time.monotonic() - self.watch.started
        self.watch.opening(opens_window)
        try:
            step()
        finally:
            self.watch.opening(False)
        print("  (%s: %.1f s to %.1f s)" % (step.__name__, begin, time.monotonic() - self.watch.started), flush=True)

    def sample(self):
        self.samples.append((time.monotonic() - self.t0, self.app.rss_kib(), self.app.thread_count()))

    def measure(self, name):
        self.x.move(self.where.x + self.where.width - 5, self.where.y + self.where.height // 2)
        self.settle()
        percent = self.app.cpu_use(MEASURE_SECONDS)
        self.check()
        self.figures.append((name, "%.1f %% of one core" % percent))
        print("CPU %s: %.1f %% of one core over %.0f s" % (name, percent, MEASURE_SECONDS), flush=True)
        return percent

    def rest_with_shapes(self):
        """Shapes drawn and nothing moving: the render loop rests as it does
        with none (a still look that said it moved with time kept it drawing
        every frame, four cores of a software rasteriser)."""
        percent = self.measure("at rest with shapes drawn (nothing moving, no output)")
        if percent > REST_CPU_AT_MOST:
            raise Failure("%.1f %% of one core at rest with shapes drawn, more than %.0f %%"
                          % (percent, REST_CPU_AT_MOST))

    def quit(self):
        self.watch.stop()
        self.check()
        code = self.app.terminate(QUIT_TIMEOUT)
        if code is None:
            raise Failure("SIGTERM did not end the program in %.0f s" % QUIT_TIMEOUT)
        log = self.home.log()
        problems = []
        if code != 0:
            problems.append("exit code %s after SIGTERM" % code)
            for dump in sorted(glob.glob(self.home.file("Documents/Orvane/Log/*.dmp"))):
                with open(dump, errors="replace") as f:
                    print("==== %s\n%s" % (os.path.basename(dump), "".join(f.readlines()[:60])), flush=True)
        if "Exit success ! :)" not in log:
            problems.append('the log has no "Exit success ! :)"')
        order = [line for line in log.splitlines() if LOCK_ORDER.search(line)]
        if order:
            problems.append("lock-order reports in the log:\n  " + "\n  ".join(order[:20]))
        others = [line for line in log.splitlines() if CHECK_FAILED.search(line) and not LOCK_ORDER.search(line)]
        if others:
            print("note: %d other failed checks in the log, the first:\n  %s"
                  % (len(others), "\n  ".join(others[:5])), flush=True)
        if problems:
            raise Failure("; ".join(problems))

    def report(self):
        """Prints the figures of the run; returns the late answers of the
        settled run."""
        answers, late, start, opened = self.watch.figures()
        settled = [took for t, took in answers if t >= SETTLED_AFTER]
        print("GUI thread: %d pings, slowest answer %.0f ms (%.0f ms after the first %.0f s), %d later than %.0f ms"
              % (len(answers), max([a[1] for a in answers] or [0]) * 1000, max(settled or [0]) * 1000,
                 SETTLED_AFTER, len(late), ANSWER_WITHIN * 1000), flush=True)
        slowest = sorted(answers, key=lambda a: -a[1])[:5]
        if slowest:
            print("  slowest answers: " + ", ".join("%.0f ms at %.1f s" % (took * 1000, t) for t, took in slowest))
        if start:
            print("  start-up (first %.0f s): %s" % (SETTLED_AFTER, ", ".join(
                "%.0f ms at %.1f s" % (took * 1000, t) for t, took in start)), flush=True)
        if opened:
            print("  while a window opened (within %.0f ms): %s" % (WINDOW_OPENS_WITHIN * 1000, ", ".join(
                "%.0f ms at %.1f s" % (took * 1000, t) for t, took in opened)), flush=True)
        with self.watch.lock:
            stacks = list(self.watch.stacks)
        for t, stack in stacks:
            print("==== The GUI thread %.1f s into the run, a ping unanswered for %.0f ms\n%s"
                  % (t, ANSWER_WITHIN * 1000, stack), flush=True)
        for name, text in self.figures:
            print("  CPU %-40s %s" % (name + ":", text))
        self.report_benchmarks()
        self.report_memory()
        return late

    def report_benchmarks(self):
        for path in sorted(glob.glob(os.path.join(self.benchmark_dir, "*.json"))):
            with open(path) as f:
                record = json.load(f)
            results = record.get("post_records_results", {})
            name = os.path.basename(path)[:-5]
            if "total_msec" in results:
                print("  benchmark %s: %.0f ms in %s steps" % (name, results["total_msec"], results.get("step_count")))
            for key in ("cpu_time_msec", "render_interval_msec", "new_frame_ready_interval_msec",
                        "render_video_interval_msec"):
                if key in results:
                    s = results[key]
                    print("  benchmark %s %s: mean %.2f, max %.2f" % (name, key, s["mean"], s["max"]))

    def report_memory(self):
        if len(self.samples) < 2:
            return
        if self.args.csv:
            with open(self.args.csv, "w") as f:
                f.write("seconds,rss_kib,threads\n")
                for t, rss, threads in self.samples:
                    f.write("%.1f,%d,%d\n" % (t, rss, threads))
        # Growth from a least-squares line over the second half of the run,
        # past the caches and pools that fill at the start.
        tail = self.samples[len(self.samples) // 2:]
        if len(tail) >= 2 and tail[-1][0] > tail[0][0]:
            n = len(tail)
            mt = sum(s[0] for s in tail) / n
            mr = sum(s[1] for s in tail) / n
            slope = sum((s[0] - mt) * (s[1] - mr) for s in tail) / max(1e-9, sum((s[0] - mt) ** 2 for s in tail))
            growth = "%+.1f MiB per hour over the second half" % (slope * 3600 / 1024)
        else:
            growth = "too few samples for a growth"
        print("  memory: RSS %.1f MiB at %.0f s, %.1f MiB at %.0f s (peak %.1f MiB), %s; %d threads at the end"
              % (self.samples[0][1] / 1024, self.samples[0][0], self.samples[-1][1] / 1024, self.samples[-1][0],
                 max(s[1] for s in self.samples) / 1024, growth, self.samples[-1][2]), flush=True)

    def close(self, failed):
        try:
            if self.watch is not None:
                self.watch.stop()
            if self.app is not None:
                self.close_program(failed)
        finally:
            if self.home is not None:
                self.home.close()
            if self.display is not None:
                self.display.close()

    def close_program(self, failed):
        if failed and self.app.alive():
            print("==== Backtrace of every thread of the program", flush=True)
            print(self.app.backtrace(), flush=True)
        self.app.kill()
        if failed:
            print("==== The end of the program's log", flush=True)
            print("\n".join(last_lines(self.home.log(), 60)), flush=True)
            output = self.app.output().strip()
            if output:
                print("==== The program's own output (last lines)", flush=True)
                print("\n".join(output.splitlines()[-30:]), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--orvane", required=True, help="the Orvane executable")
    parser.add_argument("--seconds", type=float, default=60, help="seconds of scripted use (60)")
    parser.add_argument("--sample-every", type=float, default=5, help="seconds between memory samples (5)")
    parser.add_argument("--csv", help="write the memory samples to this CSV file")
    parser.add_argument("--own-display", action="store_true", help="run on a private Xvfb server")
    parser.add_argument("--keep-home", action="store_true", help="keep the temporary HOME (log, benchmarks)")
    parser.add_argument("--trace-late", action="store_true",
                        help="take the GUI thread's stack when a ping is late (a diagnosis: late answers do not fail)")
    args = parser.parse_args()

    show = Show(args)
    failed = True
    late = None
    try:
        show.start()
        show.measure("at rest (nothing moving, no output)")
        # The steps that wait for menus and windows are not traced.
        show.watch.tracing(False)
        for step, opens in ((show.controllers, True), (show.open_shader_library, True),
                            (show.edit_assignments, True), (show.check_for_updates, True),
                            (show.draw_shapes, False), (show.rest_with_shapes, False), (show.hide_group, False),
                            (show.canvas_menu, True),
                            (show.type_zoom, False), (show.outline, False), (show.rotate, False),
                            (show.give_look, False), (show.fill_and_undo, False),
                            (show.snapshot, True), (show.add_video, True), (show.save_project, True),
                            (show.shortcuts_and_preferences, True), (show.open_output, True),
                            (show.blackout, False), (show.add_sequence, False),
                            (show.duplicate_sequence, False)):
            show.timed(step, opens)
        show.watch.tracing(True)
        print("scripted use for %.0f s" % args.seconds, flush=True)
        show.use(args.seconds)
        show.make_64_animated()
        show.measure("with 64 animated shapes and one output")
        show.quit()
        late = show.report()
        if late and not args.trace_late:
            raise Failure("%d pings of the settled run answered later than %.0f ms (%.0f ms while a window opened): %s"
                          % (len(late), ANSWER_WITHIN * 1000, WINDOW_OPENS_WITHIN * 1000,
                             ", ".join("%.0f ms at %.1f s" % (took * 1000, t) for t, took in late[:10])))
        failed = False
        print("PASS: %.0f s of scripted use, the GUI thread answered every ping within %.0f ms after the first %.0f s"
              " (%.0f ms while a window opened), clean exit"
              % (args.seconds, ANSWER_WITHIN * 1000, SETTLED_AFTER, WINDOW_OPENS_WITHIN * 1000))
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        if show.watch is not None and show.app is not None and late is None:
            show.report()
    finally:
        show.close(failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
