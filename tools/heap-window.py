#!/usr/bin/env python3
"""The heap allocations that stay live over a window of the end-to-end show.

Plays the show of tests/e2e/show.py on the given display, attaches heaptrack
(a diagnostic tool, installed by hand: apt-get install heaptrack) to the
running program after --attach-at seconds of scripted use, stops it at
--stop-at, then kills the program. What heaptrack_print --print-leaks lists
for the data file is what was allocated inside the window and still live at
its end: a container that only grows shows there with a count of calls
proportional to the window. /proc/PID/smaps is copied at both ends (smaps-A,
smaps-B) to compare the resident memory of each mapping with the heap.

    DISPLAY=:N heap-window.py --orvane build/Orvane --out DIR [--attach-at 60] [--stop-at 480]
    heaptrack_print -f DIR/heaptrack.zst --print-leaks 1 --print-peaks 0 --print-allocators 0 --print-temporary 0
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import show  # noqa: E402

INTERPRET = "/usr/lib/heaptrack/libexec/heaptrack_interpret"
INJECT = "/usr/lib/heaptrack/libheaptrack_inject.so"


def copy_smaps(pid, path):
    with open("/proc/%d/smaps" % pid) as source, open(path, "w") as target:
        target.write(source.read())


def gdb(pid, commands):
    """Runs gdb commands in the stopped program; it is stopped for a few seconds."""
    args = ["gdb", "--batch-silent", "-n", "-iex", "set auto-solib-add off", "-p", str(pid)]
    for command in commands:
        args += ["--eval-command", command]
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--orvane", required=True)
    parser.add_argument("--out", required=True, help="folder for heaptrack.zst, smaps-A, smaps-B, rss.csv")
    parser.add_argument("--attach-at", type=float, default=60)
    parser.add_argument("--stop-at", type=float, default=480)
    args = parser.parse_args()
    if not os.path.exists(INTERPRET) or not shutil.which("gdb"):
        print("needs heaptrack and gdb")
        return 2
    os.makedirs(args.out, exist_ok=True)
    # The program stands still while gdb attaches: a late ping is no freeze here.
    show.FROZEN_AFTER = 120.0
    the_show = show.Show(argparse.Namespace(orvane=args.orvane, seconds=0, sample_every=5,
                                            csv=os.path.join(args.out, "rss.csv"),
                                            own_display=False, keep_home=False, trace_late=False))
    try:
        the_show.start()
        the_show.draw_shapes()
        the_show.give_look()
        the_show.add_video()
        the_show.open_output()
        pid = the_show.app.pid
        the_show.use(args.attach_at)
        copy_smaps(pid, os.path.join(args.out, "smaps-A"))
        pipe = os.path.join(args.out, "pipe")
        if os.path.exists(pipe):
            os.unlink(pipe)
        os.mkfifo(pipe)
        with open(os.path.join(args.out, "heaptrack.zst"), "wb") as data:
            interpreter = subprocess.Popen("%s < '%s' | zstd -c" % (INTERPRET, pipe), shell=True, stdout=data)
            gdb(pid, ["sharedlibrary libc.so", 'call (void) dlmopen(0x0, "%s", 0x2)' % INJECT,
                      "sharedlibrary libheaptrack_inject", 'call (void) heaptrack_inject("%s")' % pipe, "detach"])
            print("heaptrack attached, RSS %d KiB" % the_show.app.rss_kib(), flush=True)
            the_show.use(args.stop_at - args.attach_at)
            copy_smaps(pid, os.path.join(args.out, "smaps-B"))
            print("heaptrack stopped, RSS %d KiB" % the_show.app.rss_kib(), flush=True)
            gdb(pid, ["sharedlibrary libheaptrack_inject", "call (void) heaptrack_stop()", "detach"])
            interpreter.wait()
        os.unlink(pipe)
        the_show.report_memory()
        return 0
    except show.Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        return 1
    finally:
        if the_show.watch is not None:
            the_show.watch.stop()
        if the_show.app is not None:
            the_show.app.kill()
        if the_show.home is not None:
            the_show.home.close()


if __name__ == "__main__":
    sys.exit(main())
