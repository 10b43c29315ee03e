#!/usr/bin/env python3
"""Big projects on the running Orvane window with real X input: a map of
10,000 four-point shapes (written by bigproject.py) opens as the program's
start-up argument while the GUI thread answers every ping within
PING_LIMIT seconds, stays up through its first frames, takes an edit (a new
square: "[*]" shows in the title) and ends on SIGTERM. Files beyond the
limits are refused with a message that names the limit: a map of 25,000
shapes (more than a map holds), one of 100,000 (a file larger than the
reader takes) and a curve of 10^6 points (more than a shape holds).

    bigprojects.py --orvane build/Orvane [--own-display] [--shapes N]
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bigproject  # noqa: E402
from orvane_run import (Failure, Home, OwnDisplay, Program, main_window_of, wait_for_first_start_note,  # noqa: E402
                        wait_until)
import xdisplay  # noqa: E402

START_TIMEOUT = 90.0
# The 10,000 shapes are in the layers list, the title names the project.
OPEN_TIMEOUT = 240.0
QUIT_TIMEOUT = 60.0
# The longest a ping may wait for the GUI thread while the project opens:
# the program's own watchdog calls a longer wait a freeze.
PING_LIMIT = float(os.environ.get("BIGPROJECTS_PING_LIMIT", "5.0"))
# Frames rendered after the load: the driver crashed 1-2 s after opening.
FRAMES_SECONDS = 5.0


class Run:
    def __init__(self, orvane, display, home, project):
        self.display, self.home = display, home
        self.x = xdisplay.XDisplay(display)
        env = home.program_environment(display)
        self.log_before = len(home.log())
        self.app = Program(orvane, [project], home, env)
        self.window = None
        self.probe = None
        self.worst_ping = 0.0

    def log(self):
        return self.home.log()[self.log_before:]

    def main_window(self):
        return main_window_of(self.x, self.app.pid)

    def title(self):
        return self.x.title(self.window[0])

    def ping(self):
        """One round trip to the GUI thread; fails past PING_LIMIT."""
        start = time.monotonic()
        if not self.probe.round_trip(PING_LIMIT):
            raise Failure("the GUI thread did not answer within %.1f s" % PING_LIMIT)
        self.worst_ping = max(self.worst_ping, time.monotonic() - start)

    def wait_answering(self, condition, timeout, what):
        """Waits for condition while pinging the GUI thread all along."""
        deadline = time.monotonic() + timeout
        while True:
            if not self.app.alive():
                raise Failure("the program ended while waiting for %s" % what)
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("no %s after %.0f s" % (what, timeout))
            self.ping()
            time.sleep(0.1)

    def start(self):
        wait_until(lambda: "Start-up finished" in self.log(), START_TIMEOUT, "the start-up", alive=self.app.alive)
        self.window = wait_until(self.main_window, START_TIMEOUT, "the main window", alive=self.app.alive)
        self.probe = xdisplay.PingProbe(self.window[0], self.display)
        wait_for_first_start_note(self.log, lambda: self.x.windows_of(self.app.pid), self.ping, START_TIMEOUT,
                                  alive=self.app.alive)

    def quit(self):
        if self.probe:
            self.probe.close()
        code = self.app.terminate(QUIT_TIMEOUT)
        self.app.kill()
        if code != 0:
            raise Failure(("exit code %s after SIGTERM\n%s" % (code, self.app.sanitizer_report())).rstrip())


def opens_and_edits(orvane, display, home, shapes):
    project = bigproject.write_project(home.file("big.ov"), shapes)
    run = Run(orvane, display, home, project)
    try:
        run.start()
        started = time.monotonic()
        run.wait_answering(lambda: "big" in run.title() and "Project loading error" not in run.log(),
                           OPEN_TIMEOUT, "project name in the title")
        if "Project loading error" in run.log():
            raise Failure("the project was refused: " + run.log()[run.log().find("Project loading error"):][:300])
        opened = time.monotonic() - started
        frames_until = time.monotonic() + FRAMES_SECONDS
        run.wait_answering(lambda: time.monotonic() > frames_until, FRAMES_SECONDS + 5, "the first frames")
        if "*" in run.title():
            raise Failure("the opened project shows as modified: %r" % run.title())
        # An edit: a square drawn where the pointer is.
        window = run.main_window()
        run.x.click(*window[2].at(0.45, 0.45))
        run.x.key("shift+r")
        run.wait_answering(lambda: "*" in run.title(), 60, "modified mark after the new square")
        print("%d shapes opened in %.1f s and took an edit; slowest GUI answer %.2f s"
              % (shapes, opened, run.worst_ping), flush=True)
    except BaseException:
        run.app.kill()
        raise
    run.quit()


def refused(orvane, display, home, shapes, limit_text, points=4):
    project = bigproject.write_project(home.file("refused-%d-%d.ov" % (shapes, points)), shapes, points)
    run = Run(orvane, display, home, project)
    try:
        run.start()
        line = run.wait_answering(lambda: next((l for l in run.log().splitlines() if "Project loading error" in l), None),
                                  60, "loading error for %d shapes" % shapes)
        if limit_text not in line:
            raise Failure("the refusal of %d shapes does not name the limit %r: %s" % (shapes, limit_text, line))
        print("%d shapes of %d points refused: %s" % (shapes, points, line.split(" - ", 1)[-1]), flush=True)
    except BaseException:
        run.app.kill()
        raise
    run.quit()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--orvane", required=True)
    parser.add_argument("--own-display", action="store_true")
    parser.add_argument("--shapes", type=int, default=10000)
    args = parser.parse_args()
    display = OwnDisplay() if args.own_display else None
    name = display.name if display else os.environ.get("DISPLAY", "")
    home = Home()
    failed = True
    try:
        if not name:
            raise Failure("no X display: give --own-display or set DISPLAY")
        opens_and_edits(args.orvane, name, home, args.shapes)
        refused(args.orvane, name, home, 25000, "more than the 20000 a map can hold")
        refused(args.orvane, name, home, 100000, "larger than 67108864")
        refused(args.orvane, name, home, 1, "more than the 32767 a shape can hold", points=1000000)
        failed = False
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
    finally:
        home.close()
        if display:
            display.close()
    print("FAIL" if failed else "PASS", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
