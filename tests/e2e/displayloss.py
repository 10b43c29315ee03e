#!/usr/bin/env python3
"""The X server going away under the running Orvane window, with an output
window open and an unsaved shape: the program ends within a bound, either
by itself once it finds the connection broken or on the SIGTERM sent after
the server went (the graphics thread would meet the broken connection while
the window closes its output). Its exit code says the display was lost, the
unsaved shape is in the recovery copy, and the next start, on another
server, finds the last session ended properly and opens the copy.

    displayloss.py --orvane build/Orvane
"""

import argparse
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orvane_run import Failure, Home, OwnDisplay, wait_until  # noqa: E402
from recovery import copies, draw_shape, shapes  # noqa: E402
from saveload import OUTPUT_TITLE_X, Run  # noqa: E402

# The program ends within 10 s of the loss (displayLossBoundMs); the rest
# is for a loaded machine.
END_TIMEOUT = 30.0
# The exit code of a run ended by the loss of its display.
DISPLAY_LOSS_EXIT_CODE = 1
# "Windowed", below the "Display" header and "Fullscreen".
OUTPUT_WINDOWED = 2
OUTPUT_TITLE = "Orvane"

# How the run comes to its end once its server is gone.
CASES = (
    ("the broken connection ends the run", False),
    ("a SIGTERM after the server went ends the run", True),
)


def open_windowed_output(run):
    """Output > Windowed: the output's window, a centred half of the screen."""
    screen = run.where
    menu = run.open_menu(OUTPUT_TITLE_X, "the Output menu")
    run.click(*Run.entry(menu, OUTPUT_WINDOWED))

    def output():
        return next((w for w in run.x.windows_of(run.app.pid)
                     if w[1] == OUTPUT_TITLE and w[2].width == screen.width // 2
                     and w[2].height == screen.height // 2), None)
    wait_until(output, 20, "the output window", alive=run.app.alive)


def lose_display(run, display, with_sigterm):
    """Stops the X server under the program; with_sigterm, the program is
    held while the server goes and gets SIGTERM before it runs again, so
    that the signal is there when it first looks. The exit code."""
    # The test's own connections go first: Xlib ends a client whose server
    # went away.
    run.settler.close()
    run.x.close()
    process = run.app.process
    if with_sigterm:
        process.send_signal(signal.SIGSTOP)
    display.close()
    if with_sigterm:
        process.send_signal(signal.SIGTERM)
        process.send_signal(signal.SIGCONT)
    try:
        return process.wait(END_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within %.0f s of the loss of its display\n%s"
                      % (END_TIMEOUT, run.app.backtrace()))


def case(orvane, with_sigterm):
    home = Home()
    displays = []
    runs = []
    try:
        displays.append(OwnDisplay())
        run = Run(orvane, displays[-1].name, home)
        runs.append(run)
        run.start()
        draw_shape(run, (0.4, 0.45))
        open_windowed_output(run)
        log_before = len(home.log())
        code = lose_display(run, displays[-1], with_sigterm)
        run.app.kill()
        log = home.log()[log_before:]
        if code != DISPLAY_LOSS_EXIT_CODE:
            raise Failure("exit code %s after the loss of the display\n%s" % (code, log[-3000:]))
        if "The display is gone: the unsaved changes are in the recovery copy" not in log:
            raise Failure("the log does not say the work was kept:\n%s" % log[-3000:])
        kept = copies(home)
        if len(kept) != 1 or shapes(next(iter(kept.values()))[0]) < 1:
            raise Failure("one recovery copy with the shape was to be left, found %d" % len(kept))

        # The next start, on another server: a clean end, and the copy.
        displays.append(OwnDisplay())
        run = Run(orvane, displays[-1].name, home)
        runs.append(run)
        log_before = len(home.log())
        run.start()
        log = home.log()[log_before:]
        if "Last session ended properly" not in log:
            raise Failure("the next start did not find a clean end:\n%s" % log[:3000])
        wait_until(lambda: "Opening the recovery copy" in home.log()[log_before:], 30, "the recovery copy opening")
        wait_until(lambda: "*" in run.title(), 30, "the recovered project's modified mark")
        run.quit()
    finally:
        for run in runs:
            if run.app is not None:
                run.app.kill()
        for display in displays:
            display.close()
        home.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--orvane", required=True)
    args = parser.parse_args()
    failed = 0
    for name, with_sigterm in CASES:
        try:
            case(args.orvane, with_sigterm)
            print("PASS: %s" % name, flush=True)
        except Failure as failure:
            failed += 1
            print("FAIL: %s: %s" % (name, failure), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
