#!/usr/bin/env python3
"""A project saved and reopened through the running Orvane window with real
X input: a shape is drawn into the first sequence's group ("[*]" shows in
the title), Output > Output Setup... gives the output set-up its first
display, File > Save asks for a name in the "Save Project As..." dialog and
makes the project folder, the program quits on SIGTERM, starts again, and
File > Open Recent opens the project, which then saves to the same bytes,
its groups and output set-up included.

    saveload.py --orvane build/Orvane [--own-display]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orvane_run import (Failure, Home, OwnDisplay, Program, main_window_of, wait_for_first_start_note,  # noqa: E402
                        wait_until)
import xdisplay  # noqa: E402

START_TIMEOUT = 90.0
QUIT_TIMEOUT = 60.0
# The File menu: its title from the window's left edge, its entries from
# the menu's top (the first centre, then one a row; a separator takes 2 px
# more).
FILE_TITLE_X = 16
OUTPUT_TITLE_X = 176
OUTPUT_SETUP = 3            # "Setup...", below the "Display" header, Fullscreen and Windowed
MENU_BAR_Y = 10
MENU_FIRST_ENTRY_Y = 12
MENU_ROW = 25
FILE_OPEN_RECENT = 2
FILE_SAVE = 3               # below the separator


class Run:
    def __init__(self, orvane, display, home):
        self.orvane, self.display, self.home = orvane, display, home
        self.x = xdisplay.XDisplay(display)
        self.app = None

    def start(self):
        env = self.home.program_environment(self.display)
        log_before = len(self.home.log())
        self.app = Program(self.orvane, [], self.home, env)
        wait_until(lambda: "Start-up finished" in self.home.log()[log_before:], START_TIMEOUT,
                   "the start-up", alive=self.app.alive)
        window = wait_until(self.main_window, START_TIMEOUT, "the main window", alive=self.app.alive)
        self.window, self.where = window[0], window[2]
        self.settler = xdisplay.PingProbe(self.window, self.display)
        # The first show's own work (its first frames) is over.
        self.settle()
        wait_for_first_start_note(lambda: self.home.log()[log_before:], lambda: self.x.windows_of(self.app.pid),
                                  self.settle, START_TIMEOUT, alive=self.app.alive)

    def main_window(self):
        return main_window_of(self.x, self.app.pid)

    def title(self):
        return self.x.title(self.window)

    def settle(self):
        self.x.sync()
        for _ in range(2):
            if not self.settler.round_trip(10):
                raise Failure("the GUI thread did not answer after an input")

    def popups(self):
        return self.x.popups_of(self.app.pid, self.window)

    def click(self, x, y):
        self.x.click(x, y)
        self.settle()

    def open_menu(self, x, what):
        before = self.popups()
        title = (self.where.x + x, self.where.y + MENU_BAR_Y)
        # As a person does: the pointer comes to the title, then clicks; a
        # click the window took before it could open a menu (its first
        # moments on a loaded machine) is given once more.
        self.x.move(*title)
        self.settle()
        self.click(*title)
        try:
            popups = wait_until(lambda: self.popups() != before and self.popups(), 10, what, alive=self.app.alive)
        except Failure:
            if self.popups() != before:
                raise
            self.click(*title)
            popups = wait_until(lambda: self.popups() != before and self.popups(), 10, what, alive=self.app.alive)
        if len(popups) != 1:
            raise Failure("one menu was to open, not %d" % len(popups))
        return next(iter(popups.values()))

    def open_file_menu(self):
        return self.open_menu(FILE_TITLE_X, "the File menu")

    @staticmethod
    def entry(menu, row, below_separator=False):
        return (menu.x + menu.width // 2, menu.y + MENU_FIRST_ENTRY_Y + row * MENU_ROW + (2 if below_separator else 0))

    def wait_window(self, title, what):
        def found():
            return next((w for w in self.x.windows_of(self.app.pid) if w[1] == title), None)
        return wait_until(found, 20, what, alive=self.app.alive)

    def point_at(self, window):
        """Rests the pointer on a window: with no window manager its keys go
        to the window under the pointer whenever its own focus request
        reached the server before it was mapped."""
        self.x.move(*window[2].at(0.5, 0.5))
        self.settle()

    def quit(self):
        self.settler.close()
        code = self.app.terminate(QUIT_TIMEOUT)
        self.app.kill()
        if code != 0:
            raise Failure(("exit code %s after SIGTERM\n%s" % (code, self.app.sanitizer_report())).rstrip())


def save_as(run, target):
    """File > Save of a project never saved: the "Save Project As..." dialog
    takes the folder target (its parent made first); the project file."""
    menu = run.open_file_menu()
    run.click(*Run.entry(menu, FILE_SAVE, below_separator=True))
    dialog = run.wait_window("Save Project As...", "the Save Project As dialog")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # The name field has the focus; its proposal goes.
    run.point_at(dialog)
    run.x.key("ctrl+a")
    run.x.type_text(target)
    run.x.key("Return")
    project = os.path.join(target, os.path.basename(target) + ".ov")
    wait_until(lambda: os.path.isfile(project), 20, "the saved project file")
    return project


def run_main(doc, scenario):
    """The command line of a scenario of real runs: scenario(run, home) on a
    fresh HOME (and a display of its own with --own-display); 0 when it
    passed."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--orvane", required=True)
    parser.add_argument("--own-display", action="store_true")
    parser.add_argument("--keep-home", action="store_true", help="keep the temporary HOME (log, project)")
    args = parser.parse_args()
    display = OwnDisplay() if args.own_display else None
    name = display.name if display else os.environ.get("DISPLAY", "")
    home = Home(keep=args.keep_home)
    run = None
    failed = True
    try:
        if not name:
            raise Failure("no X display: give --own-display or set DISPLAY")
        run = Run(args.orvane, name, home)
        scenario(run, home)
        failed = False
        print("PASS")
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        if run is not None and run.app is not None:
            print("\n".join(run.home.log().splitlines()[-30:]), flush=True)
    finally:
        if run is not None and run.app is not None:
            run.app.kill()
        if args.keep_home:
            print("home kept: %s" % home.path, flush=True)
        home.close()
        if display:
            display.close()
    return 1 if failed else 0


def scenario(run, home):
    run.start()
    if "*" in run.title():
        raise Failure("a fresh project shows as modified: %r" % run.title())
    # A shape: the project is modified and the title says so.
    run.click(*run.where.at(0.4, 0.45))
    run.x.key("shift+r")
    run.settle()
    wait_until(lambda: "*" in run.title(), 10, "the modified mark in the title %r" % run.title())
    # The output set-up, opened once, has its first display; Escape
    # closes it unchanged.
    menu = run.open_menu(OUTPUT_TITLE_X, "the Output menu")
    run.click(*Run.entry(menu, OUTPUT_SETUP))
    run.point_at(run.wait_window("Output Setup", "the Output Setup dialog"))
    run.x.key("Escape")
    wait_until(lambda: not any(w[1] == "Output Setup" for w in run.x.windows_of(run.app.pid) if w[3] == 0), 10,
               "the Output Setup dialog to close", alive=run.app.alive)

    target = home.file("shows/gala")
    project = save_as(run, target)
    wait_until(lambda: "gala" in run.title() and "*" not in run.title(), 10,
               "the saved project's name in the title")
    with open(os.path.join(target, ".ovproject"), "rb") as f:
        if f.read() != b"gala":
            raise Failure("the project folder's marker does not hold its name")
    for entry in ("MediaFiles", "orvane_project.ico"):
        if not os.path.exists(os.path.join(target, entry)):
            raise Failure("the project folder has no %s" % entry)
    with open(project, "rb") as f:
        saved = f.read()
    for element in (b"<group>", b"<groupObject>", b"<outputDisplayBackend>"):
        if element not in saved:
            raise Failure("the saved project has no %s" % element.decode())
    print("saved %s (%d bytes) through File > Save" % (project, len(saved)), flush=True)
    run.quit()

    # Again: File > Open Recent > the project, then File > Save.
    log_before = len(home.log())
    run.start()
    menu = run.open_file_menu()
    before = run.popups()
    run.click(*Run.entry(menu, FILE_OPEN_RECENT))
    popups = wait_until(lambda: len(run.popups()) > len(before) and run.popups(), 10, "the Open Recent menu")
    recent = next(g for w, g in popups.items() if w not in before)
    run.click(recent.x + recent.width // 2, recent.y + MENU_FIRST_ENTRY_Y)
    wait_until(lambda: "gala" in run.title(), 30, "the reopened project's name in the title")
    log = home.log()[log_before:]
    if "Opening project: " + project not in log:
        raise Failure("the log does not show the project being opened")
    for error in ("Project loading error", "Loading error"):
        if error in log:
            raise Failure("the project did not load whole: " + log[log.find(error):][:300])
    saves = home.log().count("Project saved: " + project)
    menu = run.open_file_menu()
    run.click(*Run.entry(menu, FILE_SAVE, below_separator=True))
    wait_until(lambda: home.log().count("Project saved: " + project) > saves, 20, "the project saved again")
    with open(project, "rb") as f:
        again = f.read()
    if again != saved:
        with open(project + ".first", "wb") as f:
            f.write(saved)
        raise Failure("the reopened project saves to other bytes (%d, before %d)" % (len(again), len(saved)))
    print("reopened through File > Open Recent; saved again to the same bytes", flush=True)
    run.quit()


def main():
    return run_main(__doc__, scenario)


if __name__ == "__main__":
    sys.exit(main())
