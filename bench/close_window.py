#!/usr/bin/env python3
"""How long the real program takes to end once asked to, seen from outside:
from the close request to the end of the process (its exit status reaped),
beside a plain Qt program with one QOpenGLWidget window (bench/plainglwindow)
closed the same way, in the same rounds. The requests: the main window's
close (WM_DELETE_WINDOW, as a window manager's close button sends it; the
run asks nothing at its close) and SIGTERM (Orvane only: a plain Qt program
dies of it at once). bench_mainwindow times the window's own close and
teardown inside one process; this is the whole program's end, its Qt
teardown and the process's exit included, on both sides.

Each run has a fresh home; a request is sent once the window is shown, its
GUI thread answers and three seconds have passed (the start's late work
over).

    bench/close_window.py --orvane build/Orvane --plain build/bench/plainglwindow [--runs 5] [--display :N]

Without --display it starts a private Xvfb server. Wall times: on a busy
machine they grow with its load.
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import orvane_run  # noqa: E402
import xdisplay  # noqa: E402

START_TIMEOUT = 60.0
END_TIMEOUT = 30.0
SETTLE_S = 3.0


def ready(program, window, display):
    """Waits until the GUI thread answers a round trip, then SETTLE_S."""
    probe = xdisplay.PingProbe(window, display)
    try:
        if not probe.round_trip(START_TIMEOUT):
            raise orvane_run.Failure("the GUI thread did not answer")
    finally:
        probe.close()
    time.sleep(SETTLE_S)


def ended_after(process, request):
    """Milliseconds from request() to the process's end. The wait blocks in
    waitpid (Popen.wait with a time-out polls, in steps of up to 50 ms); a
    timer kills a program that does not end."""
    timer = threading.Timer(END_TIMEOUT, process.kill)
    timer.start()
    t0 = time.monotonic()
    request()
    process.wait()
    took = 1000.0 * (time.monotonic() - t0)
    if not timer.is_alive():
        raise orvane_run.Failure("the program did not end within %.0f s" % END_TIMEOUT)
    timer.cancel()
    return took


def orvane_end(args, display, x, how):
    home = orvane_run.Home()
    try:
        os.makedirs(home.file(".config/Norvik"))
        with open(home.file(".config/Norvik/Orvane.conf"), "w") as f:
            f.write("[General]\naskConfirmationBeforeQuitting=false\n")
        program = orvane_run.Program(args.orvane, [], home, home.program_environment(display))
        try:
            program.wait_for_log("Start-up finished", START_TIMEOUT)
            window = orvane_run.wait_until(lambda: orvane_run.main_window_of(x, program.pid), START_TIMEOUT,
                                           "the main window", alive=program.alive)[0]
            ready(program, window, display)
            if how == "close":
                took = ended_after(program.process, lambda: x.close_window(window))
            else:
                took = ended_after(program.process, lambda: program.process.send_signal(signal.SIGTERM))
            if program.process.returncode != 0:
                raise orvane_run.Failure("exit code %s" % program.process.returncode)
            return took
        finally:
            program.kill()
    finally:
        home.close()


def plain_end(args, display, x):
    env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE=os.environ.get("LIBGL_ALWAYS_SOFTWARE", "1"),
               QT_XCB_GL_INTEGRATION=os.environ.get("QT_XCB_GL_INTEGRATION", "xcb_glx"))
    process = subprocess.Popen([args.plain], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        if process.stdout.readline().strip() != b"painted":
            raise orvane_run.Failure("the plain window did not paint")
        window = orvane_run.wait_until(
            lambda: next((w[0] for w in x.windows_of(process.pid) if w[1] == "Plain GL window"), None),
            START_TIMEOUT, "the plain window")
        ready(process, window, display)
        return ended_after(process, lambda: x.close_window(window))
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--orvane", required=True)
    parser.add_argument("--plain", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--display")
    args = parser.parse_args()
    own = None if args.display else orvane_run.OwnDisplay()
    display = args.display or own.name
    x = xdisplay.XDisplay(display)
    kinds = [("plain, close", None), ("Orvane, close", "close"), ("Orvane, SIGTERM", "signal")]
    times = {name: [] for name, _ in kinds}
    try:
        for run in range(args.runs):
            for name, orvane in kinds:
                took = plain_end(args, display, x) if orvane is None else orvane_end(args, display, x, orvane)
                times[name].append(took)
                print("run %d  %-30s %7.1f ms" % (run + 1, name, took), flush=True)
    finally:
        x.close()
        if own:
            own.close()
    plain = statistics.median(times["plain, close"])
    print("\nmedians over %d runs (load %.1f):" % (args.runs, os.getloadavg()[0]))
    for name, _ in kinds:
        median = statistics.median(times[name])
        print("  %-30s %7.1f ms  %5.2f x the plain window's close" % (name, median, median / plain))
    return 0


if __name__ == "__main__":
    sys.exit(main())
