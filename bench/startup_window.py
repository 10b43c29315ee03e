#!/usr/bin/env python3
"""How long the real program takes to show its main window and answer, seen
from outside as a person sees it: from the process's start to its main window
mapped on the screen, to the first answer of its GUI thread once it is, and
to "Start-up finished" in its log; then the longest answer of the GUI thread
over the seconds after, and the resident set once the start is over.

Each run starts the executable with a home of its own (the first start of a
user: every cache cold) and then again in that home (a later start: the
caches the first one filled are warm). The goal is the main window shown and
answering within 1.0 s of the process's start; bench_mainwindow compares the
window's own start with a plain window's in the same run.

    bench/startup_window.py --orvane build/Orvane [--runs 5] [--display :N]

Without --display it starts a private Xvfb server. The figures are wall
times: on a machine busy with other work they grow with its load, which the
summary prints beside them.
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import orvane_run  # noqa: E402
import xdisplay  # noqa: E402

START_TIMEOUT = 60.0
GOAL_S = 1.0


def main_window(x, pid):
    # The splash screen is "Orvane" too, 800 pixels wide; the main window's
    # title names the version.
    for window in x.windows_of(pid):
        if window[3] == 0 and window[1].startswith("Orvane - v") and window[2].width > 800:
            return window[0]
    return None


def one_start(args, home, display):
    """(mapped, answered, finished, longest answer after mapping, RSS MiB)
    in seconds from the process's start."""
    env = home.environment({
        "DISPLAY": display,
        "ORVANE_NO_MODAL_DIALOGS": "1",
    })
    since = len(home.log())
    x = xdisplay.XDisplay(display)
    t0 = time.monotonic()
    program = orvane_run.Program(args.orvane, [], home, env)
    try:
        window = orvane_run.wait_until(lambda: main_window(x, program.pid), START_TIMEOUT,
                                       "the main window to be mapped", every=0.002, alive=program.alive)
        mapped = time.monotonic() - t0
        probe = xdisplay.PingProbe(window, display)
        try:
            while not probe.round_trip(START_TIMEOUT):
                if not program.alive():
                    raise orvane_run.Failure("the program ended before it answered")
            answered = time.monotonic() - t0
            finished = None
            longest = 0.0
            # The answers while the rest of the start goes on, and for a
            # while after it: the window must go on answering.
            until = None
            while until is None or time.monotonic() < until:
                sent = time.monotonic()
                if not probe.round_trip(START_TIMEOUT):
                    raise orvane_run.Failure("the GUI thread did not answer")
                longest = max(longest, time.monotonic() - sent)
                if finished is None and "Start-up finished" in home.log()[since:]:
                    finished = time.monotonic() - t0
                    until = time.monotonic() + args.settle
                time.sleep(0.01)
                if time.monotonic() - t0 > START_TIMEOUT:
                    raise orvane_run.Failure("no \"Start-up finished\" in the log")
            rss = program.rss_kib() / 1024.0
        finally:
            probe.close()
        if program.terminate(30) is None:
            raise orvane_run.Failure("the program did not end on SIGTERM")
        return mapped, answered, finished, longest, rss
    finally:
        program.kill()
        x.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--orvane", required=True, help="the Orvane executable")
    parser.add_argument("--runs", type=int, default=5, help="homes, each started twice")
    parser.add_argument("--display", help="an X display to use instead of a private Xvfb")
    parser.add_argument("--settle", type=float, default=2.0,
                        help="seconds of answers watched after \"Start-up finished\"")
    args = parser.parse_args()

    own = None if args.display else orvane_run.OwnDisplay()
    display = args.display or own.name
    results = {"first start": [], "later start": []}
    try:
        for run in range(args.runs):
            home = orvane_run.Home()
            try:
                for kind in ("first start", "later start"):
                    figures = one_start(args, home, display)
                    results[kind].append(figures)
                    print("run %d, %s: mapped %.3f s, answered %.3f s, start-up finished %.3f s, "
                          "longest answer after %.0f ms, RSS %.0f MiB"
                          % (run + 1, kind, figures[0], figures[1], figures[2], 1000 * figures[3], figures[4]),
                          flush=True)
            finally:
                home.close()
    finally:
        if own:
            own.close()

    print("machine load (1, 5, 15 min): %.1f %.1f %.1f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))
    for kind, rows in results.items():
        med = [statistics.median(r[i] for r in rows) for i in range(5)]
        print("%s (median of %d): main window mapped %.3f s, answering %.3f s (goal %.1f s: %s), "
              "start-up finished %.3f s, longest answer after mapping %.0f ms, RSS %.0f MiB"
              % (kind, len(rows), med[0], med[1], GOAL_S, "met" if med[1] <= GOAL_S else "missed",
                 med[2], 1000 * med[3], med[4]))


if __name__ == "__main__":
    main()
