#!/usr/bin/env python3
"""Unsaved work outlives an end without a save, on the running Orvane window
with real X input: a shape is drawn and the program gets SIGTERM (a logout);
the next start offers the recovery copy and opens it (the default answer of
a question nobody answers); a second shape reaches the copy by itself, the
program is killed (SIGKILL) and the start after that opens both shapes; File
> Save then writes the project and removes the copy. A copy of a saved
project never touches its file: after one more shape and a SIGTERM the file
is as it was and the next start opens the copy as that project, modified.

    recovery.py --orvane build/Orvane [--own-display]
"""

import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orvane_run import Failure, wait_until  # noqa: E402
from saveload import QUIT_TIMEOUT, run_main, save_as  # noqa: E402

# An edit reaches the copy within a minute.
COPY_TIMEOUT = 60.0


def copies(home):
    """The recovery copies on disk, with their bytes and their origin."""
    found = {}
    for project in glob.glob(home.file("Documents/Orvane/Recovery/*/project.ov")):
        with open(project, "rb") as f:
            data = f.read()
        origin_path = os.path.join(os.path.dirname(project), "origin")
        origin = open(origin_path, "rb").read().decode() if os.path.exists(origin_path) else None
        found[project] = (data, origin)
    return found


def shapes(data):
    return data.count(b"<mappingGeoObject>")


def draw_shape(run, where):
    title = run.title()
    run.click(*run.where.at(*where))
    run.x.key("shift+r")
    run.settle()
    wait_until(lambda: "*" in run.title(), 10, "the modified mark in the title %r (was %r)" % (run.title(), title))


def only_copy(home, what):
    found = copies(home)
    if len(found) != 1:
        raise Failure("one recovery copy was to be kept %s, found %d" % (what, len(found)))
    return next(iter(found.items()))


def scenario(run, home):
    # A shape, then SIGTERM: the program ends at once and keeps the change.
    run.start()
    if copies(home):
        raise Failure("a fresh start already has a recovery copy")
    draw_shape(run, (0.4, 0.45))
    run.quit()
    path, (data, origin) = only_copy(home, "after SIGTERM")
    first = shapes(data)
    if first < 1 or origin != "":
        raise Failure("the copy after SIGTERM holds %d shapes, origin %r" % (first, origin))
    print("SIGTERM kept the unsaved shape in %s" % path, flush=True)

    # The next start opens it; a second shape reaches this run's copy by
    # itself, then the program is killed.
    log_before = len(home.log())
    run.start()
    wait_until(lambda: "Opening the recovery copy" in home.log()[log_before:], 30, "the recovery copy opening")
    wait_until(lambda: "*" in run.title(), 30, "the recovered project's modified mark")
    wait_until(lambda: path not in copies(home) and len(copies(home)) == 1, COPY_TIMEOUT,
               "this run's own copy in place of the earlier one")
    draw_shape(run, (0.6, 0.55))
    wait_until(lambda: any(shapes(d) > first for d, _ in copies(home).values()), COPY_TIMEOUT,
               "the second shape in the recovery copy")
    run.app.process.kill()
    run.app.process.wait()
    run.app.kill()
    print("SIGKILL after the copy held the second shape", flush=True)

    # Again: both shapes come back; File > Save writes them and the copy goes.
    log_before = len(home.log())
    run.start()
    wait_until(lambda: "Opening the recovery copy" in home.log()[log_before:], 30, "the recovery copy opening")
    wait_until(lambda: "*" in run.title(), 30, "the recovered project's modified mark")
    project = save_as(run, home.file("shows/gala"))
    with open(project, "rb") as f:
        saved = f.read()
    if shapes(saved) <= first:
        raise Failure("the saved project holds %d shapes, not the %d recovered" % (shapes(saved), first + 1))
    wait_until(lambda: not copies(home), 10, "the recovery copy to go after the save")
    print("the recovered shapes were saved to %s; the copy went" % project, flush=True)

    # One more shape on the saved project, SIGTERM: its file stays as it
    # was, and the copy opens as that project, modified.
    draw_shape(run, (0.5, 0.3))
    run.quit()
    _, (data, origin) = only_copy(home, "of the saved project")
    with open(project, "rb") as f:
        if f.read() != saved:
            raise Failure("the recovery copy was written over the project file")
    if origin != project or shapes(data) <= shapes(saved):
        raise Failure("the copy of the saved project names %r and holds %d shapes" % (origin, shapes(data)))
    log_before = len(home.log())
    run.start()
    wait_until(lambda: "Opening the recovery copy" in home.log()[log_before:], 30, "the recovery copy opening")
    wait_until(lambda: "gala" in run.title() and "*" in run.title(), 30,
               "the saved project's name and modified mark in the title %r" % run.title())
    run.settler.close()
    if run.app.terminate(QUIT_TIMEOUT) != 0:
        raise Failure("no clean exit after SIGTERM")
    run.app.kill()
    print("the copy of a saved project left its file whole and reopened as it", flush=True)


def main():
    return run_main(__doc__, scenario)


if __name__ == "__main__":
    sys.exit(main())
