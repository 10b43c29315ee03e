#!/usr/bin/env python3
"""A whole show made from an empty project on the real Orvane executable in
its default (multi-threaded) mode, through real X input on a private Xvfb
server of two screens, each step timed and printed:

- the empty project saved through File > Save ("Save Project As...");
- shapes drawn with the canvas keys, a look from the Tools menu's presets, a
  video clip added through the sources panel and played on a player, a
  shader source added from the sources panel with one of its inputs changed
  in its settings, a full-screen output on the second screen blacked out and
  brought back with oscsend, two more sequences from the sequencer's "+" and
  a cell's "Duplicate", a shape with a look of its own in the second one;
- a transition chosen from the shader library (Tools > Playback > "Sequence
  Transition...") and two play cues made in the sequencer's timeline; a step
  whose menu entry or panel this build does not have prints "not available
  in this build" and is skipped, one whose entry is there must work;
- the project saved twice (the fields that differ between two saves of the
  same project are the time-dependent ones), every edit undone with Ctrl+Z
  until the Edit menu's Undo is disabled (the saved project must then be the
  empty one saved at the start), and redone with Ctrl+Y (the saved project
  must be the show again); the edits that do not come back are listed;
- SIGTERM, the program started again, File > Open Recent: the reopened
  project saves to the same bytes but for the time-dependent fields;
- File > "Export As Video...": ffprobe reads the file's frame count, and a
  frame past the second cue shows the second sequence;
- then the pointer hovering over the canvas and dragging a shape for the
  given time, and 64 animated shapes.

The menus' entries are found by their texts, in the accessible tree of a
first, short run of the program (AT-SPI on a private bus, tests/e2e/accessible.py);
the runs that are measured have no accessibility.

Every second a _NET_WM_PING goes to the main window: once the start-up has
settled (SETTLED_AFTER), the GUI thread must answer each within 250 ms, or the
run fails with the late answers listed, each beside the machine's load and the
share of a core the program used while the ping waited; while a step opens a dialog for the
first time (which builds that window's GL context, scene graph and shaders on
the GUI thread, as the main window's first showing does) it has a second (--trace-late takes the GUI thread's
stack at each late ping instead). A ping unanswered for several seconds is a
freeze: the run stops with a backtrace of every thread. SIGTERM must end each
run with exit code 0 and "Exit success ! :)" in the log, and the log must
report no lock-order inversion (ORVANE_LOCK_ORDER_CHECK=1). The machine's
load is part of what is measured: the test command runs it alone.

It prints the CPU use at rest, with none and with shapes drawn (more than
REST_CPU_AT_MOST with shapes fails), with the shapes shown on an output
(more than REST_WITH_OUTPUT_CPU_AT_MOST fails; Escape on the output closes it
again), and with 64 animated shapes and one output,
the start-up time of the benchmark records and the memory (RSS) over the
run: every ten minutes of use and its growth per hour past the first ten
(--rss-growth-at-most fails a faster growth); --csv writes the memory
samples. tools/soak.sh runs it for an hour.

    show.py --orvane build/Orvane [--seconds 60] [--csv rss.csv] [--sample-every 5]
"""

import argparse
import glob
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orvane_run import Failure, Home, OwnDisplay, Program, main_window_of, wait_until  # noqa: E402
import accessible  # noqa: E402
from showpictures import (SMALL_HEIGHT, SMALL_WIDTH, accent_pixels, cells_box, grab, lit_cells,  # noqa: E402
                          save_screenshot, small_picture, spread, timeline_of, video_pictures,
                          xml_differences)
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
# At rest the program wakes for its timers only (under half a per cent of a
# core here). The frames that show the last change (new shapes drawn by the
# software rasteriser: two to three cores for about a second) are let end
# first: the measure starts once a second passes at rest. A render loop that never rests takes several cores.
REST_CPU_AT_MOST = 2.0
# How long the frames of the last change may take to end.
COME_TO_REST_WITHIN = 30.0
# With an output open and nothing moving, the frames keep their period but
# draw nothing new, and neither the output nor the canvas draws again: the
# program rests as it does without one (drawing and composing every frame
# took one to two and a half cores).
REST_WITH_OUTPUT_CPU_AT_MOST = 2.0
MEASURE_SECONDS = 10.0
# The memory over the scripted use: its RSS is told every RSS_MARK_EVERY
# seconds, and its growth is the slope of the anonymous part of the samples
# past the first WARM_UP_SECONDS (caches, pools and the undo history fill
# there), given at least GROWTH_WINDOW_AT_LEAST seconds of them;
# --rss-growth-at-most fails a run that grows faster.
RSS_MARK_EVERY = 600.0
WARM_UP_SECONDS = 600.0
GROWTH_WINDOW_AT_LEAST = 300.0

# Places in the main window at 1920x1080, measured on its screen (Qt's own
# style and font). The menus' titles and entries are found by their texts in
# the accessible tree; the menus that the program makes when they open are
# not in it:
PRESETS_RESET_Y = 8             # "Reset values (Default OV)" of the group effects presets menu, from its top
PRESETS_RANDOMIZE_Y = 27        # its "Randomize values", past a separator
RECENT_FIRST_Y = 12             # the first project of File > Open Recent, from the menu's top
# The eye of the first group's row in the left panel's layers list, and of
# its newest shape's row, below it.
LAYERS_GROUP_EYE = (198, 108)
LAYERS_NEWEST_SHAPE_EYE = (222, 130)
SOURCES_ADD_VIDEO_AT = 0.06         # "Video, GIF, Image", the first of the add menu's entries
SOURCES_ADD_SHADER_AT = 0.18        # "Shader", the second
# The shader library dialog ("Shaders", 635x530 with its 30 px title bar):
# the first and second tiles of its Library page (the second the generative
# "Rings", which has an "Invert" input) and its "Open" button, from the
# dialog's top-left corner.
LIBRARY_TITLE_BAR = 30
LIBRARY_FIRST_TILE = (79, 84 + LIBRARY_TITLE_BAR)
LIBRARY_SECOND_TILE = (221, 84 + LIBRARY_TITLE_BAR)
LIBRARY_OPEN = (587, 479 + LIBRARY_TITLE_BAR)
# The shader source's "Invert" checkbox in its settings beside the canvas,
# from the window's top-right corner.
SHADER_INVERT_FROM_TOP_RIGHT = (565, 356)
# The second sequence's circle, as fractions of the main window (right of the
# first sequence's shapes, inside the canvas).
SECOND_SEQUENCE_SHAPE_AT = (0.60, 0.31)
# The sources panel's third tile (the shader source, after the clip added
# through the panel and the clip dropped on the player): its thumbnail's
# box and the middle of its "Set" (an 18 px button), from the window's
# top-right corner.
SOURCES_THIRD_TILE_BOX_FROM_TOP_RIGHT = (220, 112, 60, 40)
SOURCES_THIRD_TILE_SET_FROM_TOP_RIGHT = (194, 182)
# The timeline made in the sequencer's "Timeline" tab: its length, its two
# cues, and how far above the timeline's scroll bar its ruler is pressed.
TIMELINE_SECONDS = 4
CUES_MS = (500, 2000)
TIMELINE_RULER_ABOVE_SCROLL_BAR = 12
TIMELINE_STRIP_HEIGHT = 100     # the ruler's strip above the scroll bar
# The current tab of the sequencer draws its name and underline in the
# accent colour: this many pixels of it at least.
TAB_CURRENT_ACCENT_AT_LEAST = 60
# The video export dialog ("Export as video...", 360x240): its "Start
# Rendering", as fractions of the dialog.
EXPORT_START_AT = (0.5, 0.85)
EXPORT_FRAME_RATE = 30
EXPORT_TIMEOUT = 600.0
EXPORT_PAST_CUE_MS = 300      # past the cue's transition (200 ms)
EXPORT_SHOWN_WITHIN_MS = 1000
# The exported frames and the snapshots are compared at a tenth of their
# size: the places lit in the second sequence's snapshot with its circle and
# not in the one before, spread by two places for the look's motion, are the
# circle's place. Every frame of the first sequence's span, which hides the
# circle, lights at most OWN_LIT_AT_MOST of it; a frame of the
# EXPORT_SHOWN_WITHIN_MS past the second cue's transition, which shows the
# circle with its look, at least twice that. How much more is the look's
# own: it is a random one, and a border in its quarter mode over a fill
# darker than LIT_AT_LEAST lights a quarter of the outline and nothing else
# for as long as it runs (a fifth of the place; thinner ones a tenth or
# less), where a filled circle lights half of it. A look all as dark as the
# black around it cannot be told from the hidden circle this way: the
# second sequence's look is drawn again until LOOK_SNAPSHOTS snapshots show
# the circle lit this much. A snapshot is one moment of a moving look, where
# the export check takes the brightest of a second of frames: a look kept
# only when its snapshots light SNAPSHOT_LIT_AT_LEAST leaves that second room
# for its motion (a thin border lit 4 % in its snapshot lit under 4 % in every
# exported frame of that second), and one lit in snapshots at two moments
# of its motion is not one that lights the circle only for moments (a snake
# or a turn of one look in about 70 left the circle's place dark for the
# whole exported second while its one snapshot showed it lit).
OUTPUT_WIDTH, OUTPUT_HEIGHT = 1920, 1080
PICTURE_BLACK_BELOW = 12       # the picture's black, apart from the canvas's grey surround
CIRCLE_RADIUS_CELLS = 8        # a circle drawn by its key, in small-picture cells (a tenth of the picture)
OWN_LIT_AT_MOST = 0.02
OWN_LIT_AT_LEAST = 2 * OWN_LIT_AT_MOST
SNAPSHOT_LIT_AT_LEAST = 3 * OWN_LIT_AT_LEAST
LOOK_TRIES = 10
LOOK_SNAPSHOTS = 2
# The Edit menu's entries draw their text this bright when enabled (a
# disabled entry's text is at most #808080 on the menu's #434343).
ENABLED_TEXT_AT_LEAST = 0xc0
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
# The first tile's thumbnail and the middle of its "Set" in the sources panel
# (a press on the button's edge misses it once the tile's layout moves by a
# pixel, and selects the tile instead), the right part
# of the settings panel "Set" opens beside the canvas (its buttons, sliders
# and texts, clear of the canvas's picture at the fitted zoom), and an empty
# place of the sources panel, whose press closes the settings again.
SOURCES_FIRST_TILE_BOX_FROM_TOP_RIGHT = (372, 112, 60, 40)
SOURCES_FIRST_TILE_SET_FROM_TOP_RIGHT = (346, 182)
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

CHECK_FOR_UPDATES_OK_AT = 0.77    # the message's Ok button, from its top
OSC_MESSAGE = ("/orvane/e2e", "f", "0.5")
# A checked switch of the controller pages ("OSC Control ON", 140 x 20) is
# filled with this orange.
SWITCH_ON_RGB = (0xff, 0xb1, 0x1b)
SWITCH_ON_PIXELS_AT_LEAST = 1000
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


def machine_load():
    """The machine's load now: /proc/loadavg's one-minute average and its
    runnable tasks, or None where it cannot be read."""
    try:
        with open("/proc/loadavg") as f:
            fields = f.read().split()
        return float(fields[0]), int(fields[3].split("/")[0])
    except (OSError, ValueError, IndexError):
        return None


class Meanwhile:
    """What went on while a ping waited for its answer: the machine's load
    and the share of a core the program itself used."""

    def __init__(self, load, program_percent):
        self.load = load
        self.program_percent = program_percent

    def __str__(self):
        parts = []
        if self.load is not None:
            parts.append("load %.1f, %d runnable" % self.load)
        if self.program_percent is not None:
            parts.append("the program %.0f %% of a core" % self.program_percent)
        return "; ".join(parts) or "no load figures"


class Watch(threading.Thread):
    """Pings the GUI thread every second on a connection of its own. With
    trace, a ping not answered within ANSWER_WITHIN has the GUI thread's stack
    taken through gdb (which stops the program meanwhile: the answer times
    are then only a diagnosis), while tracing is on: the steps that wait for
    a menu or a window turn it off."""

    def __init__(self, window, display, trace=None, cpu_seconds=None):
        super().__init__(daemon=True)
        self._probe = xdisplay.PingProbe(window, display)
        self._halt = threading.Event()
        self._trace = trace
        self._cpu_seconds = cpu_seconds
        self._tracing = threading.Event()
        self._tracing.set()
        self._opening = threading.Event()
        self.lock = threading.Lock()
        # (seconds into the run, answer time, sent while a window opened,
        # what the machine and the program did meanwhile) of every answer
        self.answers = []
        self.stacks = []        # (seconds into the run, the GUI thread's stack) of late pings, with trace
        self.frozen = None      # seconds into the run of a ping never answered
        self.started = time.monotonic()

    def run(self):
        while not self._halt.is_set():
            sent = time.monotonic()
            cpu_before = self._program_cpu()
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
            cpu_after = self._program_cpu()
            meanwhile = Meanwhile(machine_load(),
                                  None if cpu_before is None or cpu_after is None
                                  else 100.0 * (cpu_after - cpu_before) / max(took, 1e-6))
            with self.lock:
                if not answered:
                    self.frozen = sent - self.started
                    return
                self.answers.append((sent - self.started, took, opening, meanwhile))
            self._halt.wait(max(0.0, PROBE_EVERY - took))

    def _program_cpu(self):
        try:
            return self._cpu_seconds() if self._cpu_seconds else None
        except OSError:
            return None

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
        late = [(t, took, meanwhile) for t, took, opening, meanwhile in settled
                if took > (WINDOW_OPENS_WITHIN if opening else ANSWER_WITHIN)]
        opened = [(t, took) for t, took, opening, _ in settled if opening and ANSWER_WITHIN < took <= WINDOW_OPENS_WITHIN]
        start = [(t, took) for t, took, _, _ in answers if t < SETTLED_AFTER and took > ANSWER_WITHIN]
        return [(t, took) for t, took, _, _ in answers], late, start, opened

    def stop(self):
        if self._halt.is_set():
            return
        self._halt.set()
        self.join(FROZEN_AFTER + 1 + (TRACE_TIMEOUT if self._trace else 0))
        self._probe.close()


class NotAvailable(Exception):
    """A step whose menu entry or panel this build does not have."""


class Show:
    def __init__(self, args):
        self.args = args
        self.samples = []       # (seconds, rss KiB, threads, anonymous and shared-memory rss KiB)
        self.growth = None      # MiB per hour past the warm-up, once reported
        self.figures = []       # (name, text)
        self.display = None
        self.home = None
        self.app = None
        self.watch = None
        self.runs = []          # (name, watch, benchmark folder) of every measured run
        self.steps = []         # (run, step, seconds, "done" or why it was skipped)
        self.saved = {}         # the project file's bytes, by the moment it was saved
        self.gaps = []          # what did not come back after undo, redo or a reopening
        self.pictures = {}      # the second sequence's snapshot before its circle
        self.cues = []          # (timestamp ms, cell) of the play cues made in the timeline
        self.log_start = 0
        self.time_fields = []   # the project file's elements that differ between two saves in a row
        self.last_snapshot_second = None  # the wall-clock second of the last snapshot taken

    # ---- set-up

    def environment(self, home, extra=None):
        return home.program_environment(self.display_name, dict({"ORVANE_LOCK_ORDER_CHECK": "1"}, **(extra or {})))

    def start(self):
        self.display = OwnDisplay(screens=["1920x1080x24", "1280x720x24"]) if self.args.own_display else None
        name = self.display.name if self.display else os.environ.get("DISPLAY", "")
        if not name:
            raise Failure("no X display: give --own-display or set DISPLAY")
        self.display_name = name
        self.x = xdisplay.XDisplay(name)
        self.home = Home(keep=self.args.keep_home)
        self.osc_port = prepare_controller_settings(self.home)
        self.clip = self.home.file("clip.mp4")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=4",
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", self.clip], check=True)
        self.folder = self.home.file("show")
        self.project = os.path.join(self.folder, "show.ov")
        self.read_accessible_tree()
        self.start_program("first run")

    def read_accessible_tree(self):
        """A first run of the program, of a home of its own, with its
        accessible tree on a private bus: the menus' titles and entries and
        the widgets' names, read once; then it ends, and the bus with it,
        before the measured runs start."""
        began = time.monotonic()
        home = Home()
        bus = None
        program = None
        try:
            bus = accessible.Bus(self.x, folder=home.path)
            program = Program(self.args.orvane, [], home, self.environment(home, bus.environment()))
            program.wait_for_log("Start-up finished", START_TIMEOUT)
            window = wait_until(lambda: self.main_window(program), START_TIMEOUT, "the first run's main window",
                                alive=program.alive)
            self.tree = bus.tree(program.pid, START_TIMEOUT)
            self.timeline_nodes = self.read_timeline(bus, program)
        except accessible.BusError as error:
            raise Failure("the accessible tree could not be read: %s" % error)
        finally:
            if program is not None:
                program.terminate(QUIT_TIMEOUT)
                program.kill()
            if bus is not None:
                bus.close()
            home.close()
        bars = self.tree.find(role="menu bar")
        if not bars:
            raise Failure("the accessible tree has no menu bar")
        self.menu_bar = bars[0]
        # The tree's places are the first run's screen's: the measured runs'
        # main windows are where it was.
        self.tree_origin = (window[2].x, window[2].y)
        print("accessible tree read in %.1f s: %d menu titles, %d objects"
              % (time.monotonic() - began, len(self.menu_bar.children), sum(1 for _ in self.tree.walk())),
              flush=True)

    def read_timeline(self, bus, program):
        """The sequencer's part of the tree with its "Timeline" tab shown
        (its controls are not there while the tab is hidden), or None
        without the tab."""
        tab = self.timeline_tab()
        if tab is None:
            return None
        sequencer = self.tree.holding(tab)
        self.x.click(tab.extents[0] + tab.extents[2] // 2, tab.extents[1] + tab.extents[3] // 2)

        def shown():
            part = bus.read(sequencer)
            return part if part.find(name="+ Cue") else None
        return wait_until(shown, 20, "the first run's timeline controls", alive=program.alive)

    def start_program(self, name):
        """Starts the program, waits for its main window and starts the probe."""
        self.log_start = len(self.home.log())
        benchmarks = self.home.file("benchmark-" + name.replace(" ", "-"))
        self.app = Program(self.args.orvane, ["--benchmark=" + benchmarks], self.home,
                           self.environment(self.home))
        self.app.wait_for_log("Start-up finished", START_TIMEOUT, since=self.log_start)
        window = wait_until(lambda: self.main_window(self.app), START_TIMEOUT, "the main window to be mapped",
                            alive=self.app.alive)
        self.window, self.where = window[0], window[2]
        self.t0 = time.monotonic()
        self.watch = Watch(self.window, self.display_name, self.app.gui_stack if self.args.trace_late else None,
                           self.app.cpu_seconds)
        # The steps that wait for menus and windows are not traced.
        self.watch.tracing(False)
        self.watch.start()
        self.runs.append((name, self.watch, benchmarks))
        # The steps below wait on the GUI thread with pings of their own.
        self.settler = xdisplay.PingProbe(self.window, self.display_name, first_serial=1 << 24)
        print("%s: main window %s, probe started" % (name, self.where), flush=True)

    def main_window(self, program):
        return main_window_of(self.x, program.pid)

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

    def from_tree(self, extents):
        """A place of the accessible tree's screen, on this run's."""
        return (self.where.x + extents[0] - self.tree_origin[0], self.where.y + extents[1] - self.tree_origin[1])

    def title_point(self, title):
        """The centre of a title of the menu bar."""
        node = next((n for n in self.menu_bar.children if n.name == title), None)
        if node is None:
            raise Failure("the menu bar has no %r" % title)
        x, y = self.from_tree(node.extents)
        return x + node.extents[2] // 2, y + node.extents[3] // 2

    def menu_bar_point(self, x):
        """A point of the menu bar, x from the window's left edge."""
        return self.where.x + x, self.title_point(self.menu_bar.children[0].name)[1]

    def has_entry(self, *path):
        return self.tree.menu(*path) is not None

    def open_menu(self, title):
        """Clicks a title of the menu bar; returns its menu's geometry. As a
        person does, the pointer comes to the title first; a click the
        window took before it could open a menu (its first moments on a
        loaded machine) is given once more."""
        before = self.popups()
        point = self.title_point(title)
        self.x.move(*point)
        self.settle()
        self.x.click(*point)
        try:
            opened = self.wait_popups_change(before, "the %s menu to open" % title)
        except Failure:
            if self.popups() != before:
                raise
            self.x.click(*point)
            opened = self.wait_popups_change(before, "the %s menu to open" % title)
        return self.only_popup(opened)

    def entry(self, menu, *path):
        """The centre of the entry at the end of a path of texts from the
        menu bar ("File", "Save"), in its opened menu."""
        node = self.tree.menu(*path)
        if node is None:
            raise Failure("the menus have no %s" % " > ".join(path))
        x, y, width, height = node.extents
        return menu.x + x + width // 2, menu.y + y + height // 2

    def open_submenu(self, menu, *path):
        """Clicks the entry of an opened menu that holds a submenu; returns
        the submenu's geometry."""
        before = self.popups()
        self.click(self.entry(menu, *path))
        return self.only_popup(self.wait_popups_change(before, "the %s menu to open" % " > ".join(path)))

    def choose(self, *path):
        """Opens the menus along a path of texts and clicks its last entry."""
        menu = self.open_menu(path[0])
        for depth in range(2, len(path)):
            menu = self.open_submenu(menu, *path[:depth])
        self.click(self.entry(menu, *path))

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
        wheel = self.from_top_right(EFFECTS_PANEL_WHEEL_FROM_TOP_RIGHT)
        self.show_panel(effects, wheel, "the Group Effects panel to show")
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
        wheel = self.from_top_right(EFFECTS_PANEL_WHEEL_FROM_TOP_RIGHT)
        self.show_panel(effects, wheel, "the Group Effects panel to show")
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
        presets = self.open_submenu(menu, "Tools", "Presets")
        before = self.popups()
        self.click(self.entry(presets, "Tools", "Presets", "Group Effects Presets..."))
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

    def save_empty_project(self):
        """File > Save of the empty project, before its first edit: the
        "Save Project As..." dialog takes a name typed in, and the project
        folder with its file appears."""
        self.choose("File", "Save")
        dialog = self.wait_window("Save Project As...", "the Save Project As dialog")
        # With no window manager the keys go to the window under the pointer
        # whenever the dialog's own focus request reached the server before
        # its window was mapped.
        self.x.move(*dialog[2].at(0.5, 0.5))
        self.settle()
        self.key("ctrl+a")
        self.x.type_text(self.folder)
        self.key("Return")
        self.app.wait_for_log("Project saved: ", 30, since=self.log_start)
        wait_until(lambda: os.path.isfile(self.project), 20, "the saved project", alive=self.app.alive)
        self.keep("empty")
        print("the empty project saved through File > Save into %s (%d bytes)"
              % (self.folder, len(self.saved["empty"])), flush=True)

    def save(self, moment):
        """File > Save of the named project; returns the file's bytes."""
        # A save writes a new file and renames it over the old one (the log
        # tells a save like the one before it as a repeat).
        def written():
            status = os.stat(self.project)
            return status.st_ino, status.st_mtime_ns
        before = written()
        self.choose("File", "Save")
        wait_until(lambda: written() != before, 30, "File > Save to save the project (%s)" % moment,
                   alive=self.app.alive)
        return self.keep(moment)

    def keep(self, moment):
        with open(self.project, "rb") as f:
            data = f.read()
        self.saved[moment] = data
        # Each save kept beside it, for a look with --keep-home.
        shutil.copyfile(self.project, self.home.file("saved-%s.ov" % moment.replace(" ", "-")))
        return data

    def compare(self, what, expected, actual):
        """Lists where two saves differ but for the time-dependent fields;
        each difference is a gap the run fails on at its end."""
        differences = xml_differences(expected, actual, ignore=self.time_fields, limit=40)
        if not differences:
            print("%s: the saved project is the same%s" % (
                what, "" if expected == actual else " but for its time-dependent fields"), flush=True)
            return
        print("%s: the saved project differs (%d bytes, expected %d):" % (what, len(actual), len(expected)))
        for difference in differences:
            print("    %s" % difference)
            self.gaps.append("%s: %s" % (what, difference))
        sys.stdout.flush()

    def save_show(self):
        """The show saved twice in a row, with nothing done between: the
        fields that differ are the ones that follow the time."""
        first = self.save("show")
        again = self.save("show again")
        differences = xml_differences(first, again, limit=40)
        self.time_fields = sorted({re.sub(r"\[\d+\]$", "", d.split(":")[0].rsplit("/", 1)[-1])
                                   for d in differences})
        print("the show saved (%d bytes) and saved again: %s" % (
            len(first), "the same bytes" if first == again else
            "time-dependent fields %s" % ", ".join(self.time_fields)), flush=True)
        for needed, what in ((b"<mappingGeoObject>", "shapes"), (b"Rings", "the shader source"),
                             (os.path.basename(self.clip).encode(), "the clip")):
            if needed not in first:
                raise Failure("the saved show has no %s" % what)

    def edit_entry_enabled(self, entry):
        """Whether the Edit menu's entry is enabled: its text drawn bright."""
        before = self.popups()
        menu = self.open_menu("Edit")
        x, y, width, height = self.tree.menu("Edit", entry).extents
        row = self.stable_grab(xdisplay.Geometry(menu.x + x, menu.y + y, width, height))
        enabled = any(min(row[i:i + 3]) >= ENABLED_TEXT_AT_LEAST for i in range(0, len(row), 3))
        self.key("Escape")
        wait_until(lambda: self.popups() == before, 10, "the Edit menu to close", alive=self.app.alive)
        return enabled

    def replay(self, keys, entry, at_most=250):
        """Presses keys over the canvas until the Edit menu's entry is
        disabled; returns how many times."""
        count = 0
        while self.edit_entry_enabled(entry):
            if count >= at_most:
                raise Failure("the Edit menu's %s still enabled after %d times %s" % (entry, count, keys))
            self.x.move(*self.at(0.5, 0.15))
            self.key(keys)
            count += 1
        return count

    def undo_to_empty(self):
        """Ctrl+Z until the Edit menu's Undo is disabled: the saved project
        is then the empty one of the start."""
        count = self.replay("ctrl+z", "Undo")
        print("%d times Ctrl+Z emptied the undo stack" % count, flush=True)
        self.compare("undone to the start", self.saved["empty"], self.save("undone"))

    def redo_back(self):
        """Ctrl+Y until the Edit menu's Redo is disabled: the saved project
        is then the show again."""
        count = self.replay("ctrl+y", "Redo")
        print("%d times Ctrl+Y emptied the redo stack" % count, flush=True)
        self.compare("redone to the show", self.saved["show"], self.save("redone"))

    def reopen(self):
        """SIGTERM, the program started again, File > Open Recent > the
        show: it saves to the bytes of the file it was opened from."""
        opened = self.saved["redone"]
        self.stop_program()
        self.start_program("reopened run")
        menu = self.open_menu("File")
        recent = self.open_submenu(menu, "File", "Open Recent")
        self.click((recent.x + recent.width // 2, recent.y + RECENT_FIRST_Y))
        self.app.wait_for_log("Opening project: " + self.project, 30, since=self.log_start)
        wait_until(lambda: "show" in self.x.title(self.window) and "*" not in self.x.title(self.window), 60,
                   "the reopened show's name in the title", alive=self.app.alive)
        log = self.home.log()[self.log_start:]
        if "Project loading error" in log:
            raise Failure("the show did not load whole: " + log[log.find("Project loading error"):][:300])
        # Loaded: the cell of its last sequence holds it, not the "+" of an
        # empty cell (the sixth).
        count = opened.count(b"<sequence>")
        cells = self.sequencer_cells(6)
        self.rest_on_sequencer()
        wait_until(lambda: self.stable_grab(cells[min(max(count, 1), 5) - 1]) != self.stable_grab(cells[5]), 30,
                   "the reopened show's %d sequences in the sequencer" % count, alive=self.app.alive)
        self.compare("reopened", opened, self.save("reopened"))
        # The first sequence edited, as in the first run.
        self.edit_cell(0)

    def reopened_output(self):
        """The output of the first run, on the second screen again: the
        reopened show does not open it itself, Output > Fullscreen does."""
        if any(w[3] == 1 for w in self.x.windows_of(self.app.pid)):
            print("the reopened show's output is on the second screen again", flush=True)
            return
        print("the reopened show's output is not open: opened again through the Output menu", flush=True)
        self.open_output()

    def open_output(self):
        menu = self.open_menu("Output")
        screens = self.open_submenu(menu, "Output", "Fullscreen")
        # The second screen's entry.
        fullscreen = self.tree.menu("Output", "Fullscreen")
        second = [n for n in fullscreen.walk() if n.role == "menu item" and n is not fullscreen][1]
        self.click(self.entry(screens, "Output", "Fullscreen", second.name))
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

    def sequencer_cells(self, count=3):
        """The sequencer's first cells of its first row on the screen."""
        first, second = (xdisplay.Geometry(self.where.x + dx, self.where.y + self.where.height - dy, w, h)
                         for dx, dy, w, h in SEQUENCER_CELLS_FROM_BOTTOM_LEFT)
        return [xdisplay.Geometry(first.x + i * (second.x - first.x), first.y, first.width, first.height)
                for i in range(count)]

    def rest_on_sequencer(self):
        """The pointer on an empty stretch of the sequencer's header, where
        no button of a cell is drawn hovered in the grabs."""
        self.x.move(self.where.x + SEQUENCER_HEADER_FROM_BOTTOM_LEFT[0],
                    self.where.y + self.where.height - SEQUENCER_HEADER_FROM_BOTTOM_LEFT[1])
        self.settle()

    def edited_frame(self, cell):
        """Whether a cell has the edited sequence's frame: its top edge is
        drawn in the accent colour."""
        return accent_pixels(grab(self.display_name, xdisplay.Geometry(cell.x, cell.y - 2, cell.width, 5))) \
            > cell.width // 2

    def edit_cell(self, index):
        """Edits the sequence of a cell: a click on it, then its frame."""
        cell = self.sequencer_cells()[index]
        self.rest_on_sequencer()
        if self.edited_frame(cell):
            return
        self.click((cell.x + cell.width // 2, cell.y + cell.height // 2))
        self.rest_on_sequencer()
        wait_until(lambda: self.edited_frame(cell), 10, "the sequence of cell %d framed as edited" % (index + 1),
                   alive=self.app.alive)

    def add_sequence(self):
        """The sequencer's "+" in an empty cell adds a sequence there, framed
        as the edited one; a click on the first cell edits that one again."""
        first, second, _ = self.sequencer_cells()
        self.rest_on_sequencer()
        before = self.stable_grab(second)
        self.click((second.x + second.width // 2, second.y + second.height // 2))
        self.rest_on_sequencer()
        wait_until(lambda: self.stable_grab(second) != before and self.edited_frame(second), 10,
                   "the new sequence in the sequencer's second cell, framed as edited", alive=self.app.alive)
        self.edit_cell(0)
        print("the sequencer's + added a sequence; a click on the first cell edited it again", flush=True)

    def duplicate_sequence(self):
        """The first cell's menu "Duplicate" puts a copy of it beside it: the
        sequence added before moves one cell on, into the third cell."""
        first, _, third = self.sequencer_cells()
        self.rest_on_sequencer()
        before = self.stable_grab(third)
        press = (first.x + 20, first.y + first.height // 2)
        self.x.click(*press, number=3)
        self.settle()
        # The menu opens at the press, pushed up to end at the window's
        # bottom edge; "Duplicate" is its first entry.
        self.click((press[0] + 30, self.where.y + self.where.height - SEQUENCER_MENU_DUPLICATE_FROM_BOTTOM))
        self.rest_on_sequencer()
        wait_until(lambda: self.stable_grab(third) != before, 10, "the moved sequence in the sequencer's third cell",
                   alive=self.app.alive)
        print("the first cell's Duplicate put a copy beside it", flush=True)

    def dress_second_sequence(self):
        """The second sequence (now in the third cell) edited: a circle on
        the right of the canvas, where its snapshot before shows nothing,
        then a look of its own, which a snapshot after shows lit. The
        sequences share their shapes: the circle's row's eye in the layers
        panel hides it in the first one, which is edited again."""
        self.edit_cell(2)
        self.pictures["without circle"] = self.snapshot()
        point = self.at(*SECOND_SEQUENCE_SHAPE_AT)
        # The circle drawn there shows on the canvas (its outline and
        # handles) before its look is given.
        around = xdisplay.Geometry(point[0] - 30, point[1] - 30, 60, 60)
        empty = self.stable_grab(around)
        self.circle_centre = self.picture_fraction(point)
        self.click(point)
        self.key("shift+o")
        wait_until(lambda: grab(self.display_name, around) != empty, 10, "the second sequence's circle on the canvas",
                   alive=self.app.alive)
        own = self.circle_place()
        before = len(lit_cells(small_picture(self.pictures["without circle"])) & own) / len(own)
        if before > OWN_LIT_AT_MOST:
            raise Failure("the second sequence's snapshot before its circle is %.0f %% lit where the circle goes"
                          % (100 * before))
        # A random look may draw the circle as dark as the black around it,
        # which its export could not tell from the hidden circle, or light
        # it only for moments of its motion (a snake, a swipe, a turn): as a
        # person would, the look is drawn again until two snapshots, taken
        # at two moments of its motion, show it.
        without = lit_cells(small_picture(self.pictures["without circle"]))
        for tries in range(1, LOOK_TRIES + 1):
            self.give_look()
            shares = []
            for _ in range(LOOK_SNAPSHOTS):
                lit = lit_cells(small_picture(self.snapshot()))
                share = len(lit & own) / len(own)
                shares.append(share)
                if share < SNAPSHOT_LIT_AT_LEAST:
                    # Where the snapshot is lit that the one before the
                    # circle was not: the circle, if it was drawn elsewhere.
                    print("  look %d: %.0f %% of the circle's place lit; newly lit elsewhere: %s; the canvas "
                          "around the circle %s" % (tries, 100 * share, cells_box(lit - without - own),
                                                    "changed" if grab(self.display_name, around) != empty
                                                    else "as before it"), flush=True)
                    break
            share = min(shares)
            if len(shares) == LOOK_SNAPSHOTS and share >= SNAPSHOT_LIT_AT_LEAST:
                break
        else:
            raise Failure("%d random looks left the second sequence's circle unlit in its snapshots (its place "
                          "%s, around %.2f, %.2f of the picture)"
                          % (LOOK_TRIES, cells_box(own), self.circle_centre[0], self.circle_centre[1]))
        print("the second sequence's circle at least %.0f %% lit in %d snapshots, with its look number %d"
              % (100 * share, LOOK_SNAPSHOTS, tries), flush=True)
        self.edit_cell(0)
        # The eye is drawn closed (the shapes' looks move, the eye does not).
        eye = (self.where.x + LAYERS_NEWEST_SHAPE_EYE[0], self.where.y + LAYERS_NEWEST_SHAPE_EYE[1])
        box = xdisplay.Geometry(eye[0] - 8, eye[1] - 8, 16, 16)
        self.rest_on_sequencer()
        shown = self.stable_grab(box)
        self.click(eye)
        self.rest_on_sequencer()
        wait_until(lambda: self.stable_grab(box) != shown, 10,
                   "the circle's eye to show it hidden in the first sequence", alive=self.app.alive)
        print("the second sequence has a circle with a look of its own, hidden in the first", flush=True)

    def add_shader_source(self):
        """The sources panel's add menu "Shader" opens the shader library;
        its "Rings" opens as a third source, whose "Set" shows its inputs
        beside the canvas: the "Invert" checkbox is ticked there, and a
        press on the panel closes the settings again."""
        add = self.from_top_right(SOURCES_ADD_FROM_TOP_RIGHT)
        self.x.move(*add)
        self.settle()
        before = self.popups()
        self.x.click(*add)
        menu = self.only_popup(self.wait_popups_change(before, "the sources panel's add menu"))
        tile = self.from_top_right(SOURCES_THIRD_TILE_BOX_FROM_TOP_RIGHT)
        empty_tile = self.stable_grab(tile)
        self.click(menu.at(0.5, SOURCES_ADD_SHADER_AT))
        dialog = self.wait_window("Shaders", "the shader library from the sources panel's Shader")
        self.open_from_library(dialog, LIBRARY_SECOND_TILE)
        wait_until(lambda: grab(self.display_name, tile) != empty_tile, 20, "the shader's tile to show",
                   alive=self.app.alive)
        invert = self.from_top_right(SHADER_INVERT_FROM_TOP_RIGHT)
        box = xdisplay.Geometry(invert[0] - 9, invert[1] - 9, 18, 18)
        closed = self.stable_grab(box)
        self.click(self.from_top_right(SOURCES_THIRD_TILE_SET_FROM_TOP_RIGHT))
        wait_until(lambda: grab(self.display_name, box) != closed, 10, "the shader's settings to show",
                   alive=self.app.alive)
        off = self.stable_grab(box)
        self.click(invert)
        self.x.move(*self.from_top_right(SOURCES_EMPTY_FROM_TOP_RIGHT))
        self.settle()
        wait_until(lambda: grab(self.display_name, box) != off, 10, "the shader's Invert to show as ticked",
                   alive=self.app.alive)
        save_screenshot(self.display_name, self.where, self.home.file("shader-settings.png"))
        self.click(self.from_top_right(SOURCES_EMPTY_FROM_TOP_RIGHT))
        wait_until(lambda: grab(self.display_name, box) == closed, 10, "the shader's settings to close",
                   alive=self.app.alive)
        print("the shader library's Rings opened as a source; its Invert input ticked in its settings", flush=True)

    def open_from_library(self, dialog, tile, screenshot=None):
        """Chooses a tile of the shader library dialog once its thumbnail is
        drawn (the page fills its tiles after the window shows), then
        "Open"; the dialog closes."""
        x, y = dialog[2].x + tile[0], dialog[2].y + tile[1]
        thumbnail = xdisplay.Geometry(x - 50, y - 25, 100, 50)

        def drawn():
            picture = self.stable_grab(thumbnail)
            return len({picture[i:i + 3] for i in range(0, len(picture), 3)}) > 4
        wait_until(drawn, 20, "the shader library's tiles to show", alive=self.app.alive)
        if screenshot:
            save_screenshot(self.display_name, dialog[2], screenshot)
        self.click((x, y))
        self.click((dialog[2].x + LIBRARY_OPEN[0], dialog[2].y + LIBRARY_OPEN[1]))
        wait_until(lambda: not any(w[0] == dialog[0] for w in self.x.windows_of(self.app.pid)), 20,
                   "the shader library to close", alive=self.app.alive)

    def choose_transition(self):
        """Tools > Playback > "Sequence Transition..." opens the shader
        library on its transitions, for the edited sequence: the second
        sequence gets the first one, which its save then holds."""
        path = ("Tools", "Playback", "Sequence Transition...")
        if not self.has_entry(*path):
            raise NotAvailable('the Tools menu has no Playback > "Sequence Transition..."')
        self.edit_cell(2)
        before = self.saved.get("transition", b"")
        self.choose(*path)
        dialog = self.wait_window("Shaders", 'the shader library from "Sequence Transition..."')
        self.open_from_library(dialog, LIBRARY_FIRST_TILE, self.home.file("transitions-library.png"))
        self.edit_cell(0)
        saved = self.save("transition")
        if saved.count(b"<transition>") <= before.count(b"<transition>") and b".fs</" not in saved:
            raise Failure("the saved project holds no chosen transition")
        print("the shader library gave the second sequence a transition", flush=True)

    def wait_drawn(self, where, what):
        """Waits until a window shows its own face: most of it the panels'
        dark grey, not what was under it before its first frame. Its middle
        is read: without a compositing manager a frameless dialog is cut to
        its panel, and the margin of its window shows what is under it."""
        middle = xdisplay.Geometry(where.x + where.width // 5, where.y + where.height // 5,
                                   where.width * 3 // 5, where.height * 3 // 5)

        def drawn():
            picture = self.stable_grab(middle)
            grey = sum(1 for i in range(0, len(picture), 3)
                       if 0x18 <= picture[i] <= 0x48 and abs(picture[i] - picture[i + 2]) < 8)
            return grey > len(picture) // 6
        wait_until(drawn, 20, what + " to be drawn", alive=self.app.alive)

    def timeline_tab(self):
        """The sequencer's "Timeline" tab, or None."""
        return next((n for n in self.tree.walk() if n.role == "page tab" and n.name == "Timeline"), None)

    def make_cues(self):
        """The sequencer's "Timeline" tab shows the timeline: its length is
        typed in beside the playhead's time; a press on the ruler moves the
        playhead, and "+ Cue" adds a play cue of the edited sequence there,
        once with the first sequence and once with the second one further
        on. The saved project then holds both, and the length."""
        tab = self.timeline_tab()
        if tab is None:
            raise NotAvailable('the sequencer has no "Timeline" tab')
        part = self.timeline_nodes
        grid = next(n for n in self.tree.walk() if n.role == "page tab" and n.name == "Grid")
        add = part.find(role="push button", name="+ Cue")[0]
        length = part.find(role="spin box")[0]
        # The ruler spans the width of the timeline's horizontal scroll bar,
        # above it.
        ruler = next(n for n in part.find(role="scroll bar") if n.extents[2] > n.extents[3])
        self.edit_cell(0)
        self.show_tab(tab)
        # The ruler's marks follow the length once the timeline has taken it.
        x, y = self.from_tree(ruler.extents)
        marks = xdisplay.Geometry(x, y - TIMELINE_STRIP_HEIGHT, ruler.extents[2], TIMELINE_STRIP_HEIGHT)
        before = self.stable_grab(marks)
        self.click(self.tab_point(length))
        self.key("End")
        for _ in range(8):
            self.key("BackSpace")
        self.x.type_text(str(TIMELINE_SECONDS))
        self.key("Return")
        wait_until(lambda: self.stable_grab(marks) != before, 10, "the ruler to show the timeline's new length",
                   alive=self.app.alive)
        made = []
        for cell, at in zip((0, 2), CUES_MS):
            if cell:
                self.show_tab(grid)
                self.edit_cell(cell)
                self.show_tab(tab)
            x, y = self.from_tree(ruler.extents)
            x += ruler.extents[2] * at // (TIMELINE_SECONDS * 1000)
            y -= TIMELINE_RULER_ABOVE_SCROLL_BAR
            self.click((x, y))
            # The playhead comes to the press once the timeline has moved it
            # (on its own thread): "+ Cue" adds the cue there.
            self.x.move(*self.tab_point(add))
            wait_until(lambda: accent_pixels(grab(self.display_name, xdisplay.Geometry(x - 3, y - 30, 7, 20))) >= 20,
                       10, "the timeline's playhead at %d ms" % at, alive=self.app.alive)
            self.click(self.tab_point(add))
            made.append(cell)
        self.show_tab(grid)
        self.edit_cell(0)
        saved = self.save("cues")
        duration, cues = timeline_of(saved)
        if duration != TIMELINE_SECONDS * 1000:
            raise Failure("the saved timeline lasts %d ms, not the %d s typed in" % (duration, TIMELINE_SECONDS))
        if len(cues) != 2 or cues[0][1] == cues[1][1]:
            raise Failure("the saved timeline's play cues are %s, not one of each sequence" % cues)
        self.cues = [(stamp, cell) for (stamp, _), cell in zip(cues, made)]
        print("two play cues made in the timeline of %d s, at %s ms"
              % (TIMELINE_SECONDS, " and ".join(str(c[0]) for c in self.cues)), flush=True)

    def tab_point(self, node):
        x, y = self.from_tree(node.extents)
        return x + node.extents[2] // 2, y + node.extents[3] // 2

    def show_tab(self, node):
        """Clicks a tab of the sequencer and waits until it is drawn as the
        current one (in the accent colour), its page with it."""
        x, y = self.from_tree(node.extents)
        box = xdisplay.Geometry(x, y, node.extents[2], node.extents[3])
        self.click(self.tab_point(node))
        self.rest_on_sequencer()
        wait_until(lambda: accent_pixels(self.stable_grab(box)) > TAB_CURRENT_ACCENT_AT_LEAST, 10,
                   "the sequencer's %s tab to show" % node.name, alive=self.app.alive)

    def export_video(self):
        """File > "Export As Video..." opens its dialog; with the timeline's
        play cues, "Start Rendering" writes a video of the timeline into the
        export folder: ffprobe reads its frame count, and a frame past the
        second cue shows the second sequence. Without cues the dialog says
        there is no "Play" cue and closes."""
        if not self.has_entry("File", "Export As Video..."):
            raise NotAvailable('the File menu has no "Export As Video..."')
        exported = self.home.file("Documents/Orvane/Export/*.mov")
        self.choose("File", "Export As Video...")
        dialog = self.wait_window("Export as video...", "the video export dialog")
        self.x.move(*dialog[2].at(0.5, 0.5))
        self.wait_drawn(dialog[2], "the video export dialog")
        save_screenshot(self.display_name, dialog[2], self.home.file("export-dialog.png"))
        if not self.cues:
            self.close_dialog(dialog, "Export as video...")
            raise NotAvailable("no play cues on the timeline: the timeline's cues are not available in this build")
        self.click(dialog[2].at(*EXPORT_START_AT))
        began = time.monotonic()
        files = wait_until(lambda: glob.glob(exported), EXPORT_TIMEOUT, "the exported video", alive=self.app.alive)
        save_screenshot(self.display_name, dialog[2], self.home.file("export-done.png"))

        # Escape closes the dialog once the export has finished, not while
        # it is being finalized.
        def closed():
            if not any(w[0] == dialog[0] for w in self.x.windows_of(self.app.pid)):
                return True
            self.key("Escape")
            return False
        wait_until(closed, 60, "the export dialog to close by Escape once finished", every=0.5, alive=self.app.alive)
        video = files[0]
        frames = int(subprocess.run(
            ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames", "-of", "csv=p=0", video], stdout=subprocess.PIPE, check=True).stdout)
        expected = (TIMELINE_SECONDS * 1000 * EXPORT_FRAME_RATE + 999) // 1000
        print("exported %s in %.1f s: %d frames (the timeline's %d)"
              % (os.path.basename(video), time.monotonic() - began, frames, expected), flush=True)
        if frames != expected:
            raise Failure("the exported video has %d frames, the timeline %d" % (frames, expected))
        # Black before the first cue; past each cue (and its transition)
        # the second sequence's own circle lit, or not, as in the snapshots.
        start = small_picture(video, self.cues[0][0] / 2000.0)
        if max(start) > BLACK_AT_MOST:
            raise Failure("the exported video is not black before the first cue")
        own = self.circle_place()
        for number, (stamp, cell) in enumerate(self.cues):
            start = stamp + EXPORT_PAST_CUE_MS
            end = self.cues[number + 1][0] if number + 1 < len(self.cues) else TIMELINE_SECONDS * 1000
            if cell == 2:
                end = min(end, start + EXPORT_SHOWN_WITHIN_MS)
            shares = [len(lit_cells(p) & own) / len(own) for p in video_pictures(video, start / 1000.0, end / 1000.0)]
            if not shares:
                raise Failure("the exported video has no frame from %d to %d ms" % (start, end))
            print("the exported frames from %.2f to %.2f s, past cue %d: the second sequence's circle at most "
                  "%.0f %% lit (%d frames)" % (start / 1000.0, end / 1000.0, number + 1, 100 * max(shares),
                                               len(shares)), flush=True)
            if (max(shares) >= OWN_LIT_AT_LEAST) != (cell == 2) or (cell != 2 and max(shares) > OWN_LIT_AT_MOST):
                raise Failure("the exported frames from %d to %d ms past cue %d are not the sequence of cell %d"
                              % (EXPORT_PAST_CUE_MS, end - stamp, number + 1, cell + 1))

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
        folder and says so in a dialog, which Escape closes; returns the
        picture's path."""
        pattern = self.home.file("Documents/Orvane/Export/*.jpg")
        before = set(glob.glob(pattern))
        self.x.move(*self.at(0.5, 0.5))
        self.settle()
        self.key("ctrl+shift+p")
        # A snapshot is named by its second: one of the same second as the
        # last would take its name.
        wait_until(lambda: int(time.time()) != self.last_snapshot_second, 5, "the next second for a snapshot's name")
        made = wait_until(lambda: set(glob.glob(pattern)) - before, 20, "the snapshot's JPEG", alive=self.app.alive)
        self.last_snapshot_second = int(time.time())
        dialog = self.wait_window("Export as Image...", "the snapshot dialog")
        path = made.pop()
        print("snapshot %s" % os.path.basename(path), flush=True)
        self.close_dialog(dialog, "Export as Image...")
        return path

    def circle_place(self):
        """The places of the second sequence's circle, at a tenth of the
        canvas: those its drawn size covers around where it was drawn,
        spread by two for the look's motion. (Its snapshots cannot tell
        it: the circle's first look may be as dark as the black around it,
        and the other shapes' random looks change their colours between
        two snapshots.)"""
        cx, cy = self.circle_centre[0] * SMALL_WIDTH, self.circle_centre[1] * SMALL_HEIGHT
        own = spread({y * SMALL_WIDTH + x for y in range(SMALL_HEIGHT) for x in range(SMALL_WIDTH)
                      if (x - cx) ** 2 + (y - cy) ** 2 <= CIRCLE_RADIUS_CELLS ** 2})
        if not own:
            raise Failure("the second sequence's circle is outside the picture (%.2f, %.2f)" % self.circle_centre)
        return own

    def picture_fraction(self, point):
        """Where a point of the canvas's empty picture (black, inside the
        canvas's grey surround) is, as fractions of the picture: its row
        gives the picture's left and right edges, its column the top, and
        the picture has the output's proportions."""
        x, y = point
        row = grab(self.display_name, xdisplay.Geometry(self.where.x, y, self.where.width, 1))
        column = grab(self.display_name, xdisplay.Geometry(x, self.where.y, 1, y - self.where.y + 1))

        def black(pixels, i):
            return max(pixels[3 * i:3 * i + 3]) < PICTURE_BLACK_BELOW
        at = x - self.where.x
        left = at
        while left > 0 and black(row, left - 1):
            left -= 1
        right = at
        while right + 1 < self.where.width and black(row, right + 1):
            right += 1
        top = y - self.where.y
        while top > 0 and black(column, top - 1):
            top -= 1
        width = right - left + 1
        height = width * OUTPUT_HEIGHT / OUTPUT_WIDTH
        return (at - left) / width, (y - self.where.y - top) / height

    def open_controller_dialog(self, entry, title):
        """Opens an entry of the Tools menu; returns its dialog."""
        self.choose("Tools", entry)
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
            self.click(self.menu_bar_point(900))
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
        of the Controls window; the OSC page shows its switch on, as stored,
        and an OSC message sent to the stored port reaches the program."""
        midi = self.open_controller_dialog("MIDI Settings...", "Controls")
        save_screenshot(self.display_name, midi[2], self.home.file("midi-settings.png"))
        self.close_dialog(midi, "Controls")
        osc = self.open_controller_dialog("OSC Settings...", "Controls")
        # Away from the page's buttons, whose hovered look has the same
        # orange as a switch that is on.
        self.x.move(osc[2].x + osc[2].width + 20, osc[2].y + osc[2].height // 2)
        page = self.stable_grab(osc[2])
        switched_on = sum(1 for i in range(0, len(page), 3)
                          if all(abs(page[i + c] - SWITCH_ON_RGB[c]) <= 24 for c in range(3)))
        if switched_on < SWITCH_ON_PIXELS_AT_LEAST:
            raise Failure("the OSC page does not show its switch on (%d pixels of its colour)" % switched_on)
        subprocess.run(["oscsend", "localhost", str(self.osc_port)] + list(OSC_MESSAGE), check=True)
        self.app.wait_for_log("First OSC message received: %s %s" % (OSC_MESSAGE[0], OSC_MESSAGE[2]), 20)
        save_screenshot(self.display_name, osc[2], self.home.file("osc-settings.png"))
        print("the OSC page shows OSC on; a message on port %d reached Orvane" % self.osc_port, flush=True)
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
        self.choose("Controls", "Edit MIDI Assignments")
        self.app.wait_for_log("Learn mode on: MIDI", 20)
        page = self.wait_window("Controls", "the Controls window")
        save_screenshot(self.display_name, self.where, self.home.file("midi-learn-mode.png"))
        self.x.move(*page[2].at(0.5, 0.5))
        self.key("Escape")
        self.app.wait_for_log("Learn mode off: MIDI", 20)
        if not any(w[0] == page[0] for w in self.x.windows_of(self.app.pid)):
            raise Failure("the Escape that ended learn mode closed the Controls window")
        self.close_dialog(page, "Controls")
        self.choose("Controls", "Controls Settings...")
        controls = self.wait_window("Controls", "the Controls window from Controls Settings...")
        save_screenshot(self.display_name, controls[2], self.home.file("controls.png"))
        self.close_dialog(controls, "Controls")
        print("MIDI learn mode switched on through the Controls menu and off by Escape; Controls Settings..."
              " opened the Controls window", flush=True)

    def check_for_updates(self):
        """Help > Check for Updates... with no feed set says so, and asks no
        server; its Ok button closes the message."""
        self.choose("Help", "Check for Updates...")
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
        """Runs a step and prints its time; its span, in the pings' seconds,
        places a late answer. A step this build has no element for is
        skipped, and said so."""
        run, watch = self.runs[-1][0], self.watch
        begin = time.monotonic()
        watch.opening(opens_window)
        try:
            step()
            status = "done"
        except NotAvailable as reason:
            status = "not available in this build (%s)" % reason
        finally:
            watch.opening(False)
        took = time.monotonic() - begin
        self.steps.append((run, step.__name__, took, status))
        start = begin - watch.started
        print("  step %s: %.1f s (%.1f s to %.1f s of the %s)%s" % (
            step.__name__, took, start, start + took, run, "" if status == "done" else ": " + status), flush=True)

    def sample(self):
        self.samples.append((time.monotonic() - self.t0, self.app.rss_kib(), self.app.thread_count(),
                             self.app.anonymous_rss_kib()))

    def come_to_rest(self, at_most):
        """Waits for a second of at most at_most per cent of a core, the
        frames of the last change drawn; a program that never rests is
        measured as it is once COME_TO_REST_WITHIN passes."""
        began = time.monotonic()
        try:
            wait_until(lambda: self.app.cpu_use(1.0) <= at_most, COME_TO_REST_WITHIN,
                       "a second at rest", alive=self.app.alive, every=0)
        except Failure:
            self.check()
        print("  at rest %.1f s after the last input" % (time.monotonic() - began), flush=True)

    def measure(self, name, rest=REST_CPU_AT_MOST):
        """The CPU use over MEASURE_SECONDS with the pointer away from the
        canvas; with rest, once the program came to rest at that use."""
        self.x.move(self.where.x + self.where.width - 5, self.where.y + self.where.height // 2)
        self.settle()
        if rest is not None:
            self.come_to_rest(rest)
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

    def rest_with_output(self):
        """The still shapes on an output on the second screen: the program
        rests; Escape on the output closes it again. Only its opening has a
        window's time for the pings."""
        self.watch.opening(True)
        try:
            self.open_output()
        finally:
            self.watch.opening(False)
        # The output's first frames (its exposure, its geometry) are drawn
        # once it shows: the measure starts when a second passes at rest.
        percent = self.measure("at rest with shapes drawn and one output", REST_WITH_OUTPUT_CPU_AT_MOST)
        self.close_output()
        if percent > REST_WITH_OUTPUT_CPU_AT_MOST:
            raise Failure("%.1f %% of one core at rest with an output open, more than %.0f %%"
                          % (percent, REST_WITH_OUTPUT_CPU_AT_MOST))

    def close_output(self):
        """A click on the output on the second screen, then Escape, closes
        it; the pointer goes back to the main window."""
        self.x.click(640, 360, screen=1)
        self.x.key("Escape")
        wait_until(lambda: not any(w[3] == 1 for w in self.x.windows_of(self.app.pid)), 20,
                   "the output to close after Escape", alive=self.app.alive)
        self.x.move(self.where.x + self.where.width - 5, self.where.y + self.where.height // 2, screen=0)
        self.settle()

    def stop_program(self):
        """SIGTERM: the run must end with exit code 0 and "Exit success ! :)"."""
        self.watch.stop()
        self.settler.close()
        self.check()
        code = self.app.terminate(QUIT_TIMEOUT)
        if code is None:
            raise Failure("SIGTERM did not end the program in %.0f s" % QUIT_TIMEOUT)
        log = self.home.log()[self.log_start:]
        problems = []
        if code != 0:
            problems.append("exit code %s after SIGTERM" % code)
            for dump in sorted(glob.glob(self.home.file("Documents/Orvane/Log/*.dmp"))):
                with open(dump, errors="replace") as f:
                    print("==== %s\n%s" % (os.path.basename(dump), "".join(f.readlines()[:60])), flush=True)
        if "Exit success ! :)" not in log:
            problems.append('the log has no "Exit success ! :)"')
        if problems:
            raise Failure("%s: %s" % (self.runs[-1][0], "; ".join(problems)))
        self.app.kill()

    def check_log(self):
        """No lock-order inversion in the log of any run."""
        log = self.home.log()
        order = [line for line in log.splitlines() if LOCK_ORDER.search(line)]
        if order:
            raise Failure("lock-order reports in the log:\n  " + "\n  ".join(order[:20]))
        others = [line for line in log.splitlines() if CHECK_FAILED.search(line) and not LOCK_ORDER.search(line)]
        if others:
            print("note: %d other failed checks in the log, the first:\n  %s"
                  % (len(others), "\n  ".join(others[:5])), flush=True)

    def report(self):
        """Prints the figures of the runs; returns the late answers of the
        settled runs."""
        late_ones = []
        for name, watch, benchmarks in self.runs:
            answers, late, start, opened = watch.figures()
            late_ones += [(name, t, took, meanwhile) for t, took, meanwhile in late]
            settled = [took for t, took in answers if t >= SETTLED_AFTER]
            print("GUI thread, %s: %d pings, slowest answer %.0f ms (%.0f ms after the first %.0f s), %d later than"
                  " %.0f ms" % (name, len(answers), max([a[1] for a in answers] or [0]) * 1000,
                                max(settled or [0]) * 1000, SETTLED_AFTER, len(late), ANSWER_WITHIN * 1000),
                  flush=True)
            slowest = sorted(answers, key=lambda a: -a[1])[:5]
            if slowest:
                print("  slowest answers: " + ", ".join("%.0f ms at %.1f s" % (took * 1000, t) for t, took in slowest))
            for t, took, meanwhile in late:
                print("  late: %.0f ms at %.1f s (%s)" % (took * 1000, t, meanwhile), flush=True)
            if start:
                print("  start-up (first %.0f s): %s" % (SETTLED_AFTER, ", ".join(
                    "%.0f ms at %.1f s" % (took * 1000, t) for t, took in start)), flush=True)
            if opened:
                print("  while a window opened (within %.0f ms): %s" % (WINDOW_OPENS_WITHIN * 1000, ", ".join(
                    "%.0f ms at %.1f s" % (took * 1000, t) for t, took in opened)), flush=True)
            with watch.lock:
                stacks = list(watch.stacks)
            for t, stack in stacks:
                print("==== The GUI thread %.1f s into the %s, a ping unanswered for %.0f ms\n%s"
                      % (t, name, ANSWER_WITHIN * 1000, stack), flush=True)
            self.report_benchmarks(name, benchmarks)
        for name, text in self.figures:
            print("  CPU %-40s %s" % (name + ":", text))
        self.growth = self.report_memory()
        print("steps:")
        for run, step, took, status in self.steps:
            print("  %-14s %-26s %6.1f s  %s" % (run, step, took, status))
        return late_ones

    def report_benchmarks(self, run, folder):
        for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
            with open(path) as f:
                record = json.load(f)
            results = record.get("post_records_results", {})
            name = "%s %s" % (run, os.path.basename(path)[:-5])
            if "total_msec" in results:
                print("  benchmark %s: %.0f ms in %s steps" % (name, results["total_msec"], results.get("step_count")))
            for key in ("cpu_time_msec", "render_interval_msec", "new_frame_ready_interval_msec",
                        "render_video_interval_msec"):
                if key in results:
                    s = results[key]
                    print("  benchmark %s %s: mean %.2f, max %.2f" % (name, key, s["mean"], s["max"]))

    def report_memory(self):
        """Prints the memory over the run: the RSS and its anonymous part
        (the heap, the driver's buffers: what a leak grows; the libraries'
        pages in the RSS come and go with the machine's memory pressure) at
        every ten minutes of use, and the anonymous part's growth per hour
        past the warm-up; returns that growth in MiB per hour, or None when
        the use was too short to tell."""
        if len(self.samples) < 2:
            return None
        if self.args.csv:
            with open(self.args.csv, "w") as f:
                f.write("seconds,rss_kib,threads,anonymous_rss_kib\n")
                for t, rss, threads, anonymous in self.samples:
                    f.write("%.1f,%d,%d,%d\n" % (t, rss, threads, anonymous))
        first = self.samples[0][0]
        marks = []
        for t, rss, _, anonymous in self.samples:
            if len(marks) <= int((t - first) // RSS_MARK_EVERY):
                marks.append((t - first, rss, anonymous))
        print("  RSS (anonymous) every %.0f minutes of use: %s" % (RSS_MARK_EVERY / 60, ", ".join(
            "%.0f min %.1f MiB (%.1f MiB%s)" % (t / 60, rss / 1024, anonymous / 1024, "" if i == 0 else
                                             ", %+.1f" % ((anonymous - marks[i - 1][2]) / 1024))
            for i, (t, rss, anonymous) in enumerate(marks))), flush=True)
        # Growth from a least-squares line over the samples past the warm-up,
        # when the caches and pools that fill at the start are full.
        tail = [(s[0], s[3]) for s in self.samples if s[0] - first >= WARM_UP_SECONDS]
        growth = None
        if len(tail) >= 2 and tail[-1][0] - tail[0][0] >= GROWTH_WINDOW_AT_LEAST:
            n = len(tail)
            mt = sum(s[0] for s in tail) / n
            ma = sum(s[1] for s in tail) / n
            slope = sum((s[0] - mt) * (s[1] - ma) for s in tail) / max(1e-9, sum((s[0] - mt) ** 2 for s in tail))
            growth = slope * 3600 / 1024
            told = "anonymous memory %+.1f MiB per hour from %.0f to %.0f minutes of use" % (
                growth, (tail[0][0] - first) / 60, (tail[-1][0] - first) / 60)
        else:
            told = "no growth figure (less than %.0f minutes of use past the first %.0f)" % (
                GROWTH_WINDOW_AT_LEAST / 60, WARM_UP_SECONDS / 60)
        print("  memory: RSS %.1f MiB at %.0f s, %.1f MiB at %.0f s (peak %.1f MiB), %s; %d threads at the end"
              % (self.samples[0][1] / 1024, self.samples[0][0], self.samples[-1][1] / 1024, self.samples[-1][0],
                 max(s[1] for s in self.samples) / 1024, told, self.samples[-1][2]), flush=True)
        return growth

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
        if failed and self.app.alive() and self.display is not None:
            picture = self.home.file("failure.png")
            save_screenshot(self.display_name, xdisplay.Geometry(0, 0, 1920, 1080), picture)
            print("==== The screen at the failure: %s%s" % (picture, "" if self.args.keep_home else
                                                           " (removed with the home: --keep-home keeps it)"))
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
    parser.add_argument("--rss-growth-at-most", type=float, metavar="MIB_PER_HOUR",
                        help="fail when the anonymous RSS grows faster than this past the first %.0f minutes of use"
                             % (WARM_UP_SECONDS / 60))
    parser.add_argument("--trace-late", action="store_true",
                        help="take the GUI thread's stack when a ping is late (a diagnosis: late answers do not fail)")
    args = parser.parse_args()

    show = Show(args)
    failed = True
    late = None
    try:
        show.start()
        show.measure("at rest (nothing moving, no output)")
        # The first run makes the show from the empty project; the steps
        # that open a window have a second for it.
        for step, opens in ((show.controllers, True), (show.open_shader_library, True),
                            (show.edit_assignments, True), (show.check_for_updates, True),
                            (show.save_empty_project, True),
                            (show.draw_shapes, False), (show.rest_with_shapes, False), (show.rest_with_output, False),
                            (show.hide_group, False),
                            (show.canvas_menu, True),
                            (show.type_zoom, False), (show.outline, False), (show.rotate, False),
                            (show.give_look, False), (show.fill_and_undo, False),
                            (show.add_video, True), (show.add_shader_source, True),
                            (show.shortcuts_and_preferences, True), (show.open_output, True),
                            (show.blackout, False), (show.add_sequence, False),
                            (show.duplicate_sequence, False), (show.dress_second_sequence, True),
                            (show.choose_transition, True), (show.make_cues, False),
                            (show.save_show, False), (show.undo_to_empty, False), (show.redo_back, False),
                            # Then it quits, and the second run opens the show again.
                            (show.reopen, False), (show.reopened_output, True), (show.export_video, True)):
            show.timed(step, opens)
        show.watch.tracing(True)
        print("scripted use for %.0f s" % args.seconds, flush=True)
        show.use(args.seconds)
        show.make_64_animated()
        show.measure("with 64 animated shapes and one output", rest=None)
        show.stop_program()
        show.check_log()
        late = show.report()
        growth = show.growth
        if late and not args.trace_late:
            raise Failure("%d pings of the settled runs answered later than %.0f ms (%.0f ms while a window opened):"
                          " %s" % (len(late), ANSWER_WITHIN * 1000, WINDOW_OPENS_WITHIN * 1000, ", ".join(
                              "%.0f ms at %.1f s of the %s (%s)" % (took * 1000, t, run, meanwhile)
                              for run, t, took, meanwhile in late[:10])))
        if show.gaps:
            raise Failure("%d saves differ from what they were to be (the first: %s)"
                          % (len(show.gaps), show.gaps[0]))
        if args.rss_growth_at_most is not None and growth is not None and growth > args.rss_growth_at_most:
            raise Failure("the memory grew by %.1f MiB per hour past the first %.0f minutes of use, more than %.1f"
                          % (growth, WARM_UP_SECONDS / 60, args.rss_growth_at_most))
        failed = False
        skipped = [step for run, step, took, status in show.steps if status != "done"]
        print("PASS: %.0f s of scripted use, the GUI thread answered every ping within %.0f ms after the first %.0f s"
              " (%.0f ms while a window opened), clean exits%s"
              % (args.seconds, ANSWER_WITHIN * 1000, SETTLED_AFTER, WINDOW_OPENS_WITHIN * 1000,
                 "; skipped, not in this build: " + ", ".join(skipped) if skipped else ""))
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        if show.watch is not None and show.app is not None and late is None:
            show.report()
    finally:
        show.close(failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
