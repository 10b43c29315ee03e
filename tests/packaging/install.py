#!/usr/bin/env python3
"""The program as a desktop installs it: `cmake --install` of the build into
a temporary prefix (and once more under DESTDIR), the desktop entry and the
AppStream metainfo pass their validators, the prefix's MIME database names
a project file's type, and the installed program, started from the prefix's
bin/ under Xvfb with a project on its command line (a name relative to the
folder it starts in, as a terminal gives it), opens that project.

    install.py --build build [--own-display]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from orvane_run import Failure, Home, OwnDisplay, Program, wait_until  # noqa: E402
import xdisplay  # noqa: E402

START_TIMEOUT = 90.0
APP_ID = "org.norvik.Orvane"
PROJECT_TYPE = "application/x-orvane-project"
# The least project the program opens: its root, its version and the three
# blocks every project holds, empty.
PROJECT = """<?xml version="1.0" encoding="UTF-8"?>
<Orvane2-project-file>
  <infos>
    <version>2.12.8</version>
  </infos>
  <mappings/>
  <sequences/>
  <sources/>
</Orvane2-project-file>
"""
INSTALLED = (
    "bin/Orvane",
    "lib/orvane/Orvane",
    "lib/orvane/data/Shaders",
    "lib/orvane/data/PresetsLibrary",
    "lib/orvane/data/Tutorials",
    "share/applications/%s.desktop" % APP_ID,
    "share/mime/packages/%s.xml" % APP_ID,
    "share/metainfo/%s.metainfo.xml" % APP_ID,
    "share/icons/hicolor/256x256/apps/%s.png" % APP_ID,
    "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
)


def run(command, env=None, what=None):
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = result.stdout.decode("utf-8", "replace")
    if result.returncode != 0:
        raise Failure("%s failed (%d):\n%s" % (what or " ".join(command), result.returncode, text))
    return text


def install(build, prefix, destdir=None):
    env = dict(os.environ)
    if destdir:
        env["DESTDIR"] = destdir
    run(["cmake", "--install", build, "--prefix", prefix], env, "cmake --install")
    root = os.path.join(destdir, prefix.lstrip("/")) if destdir else prefix
    missing = [p for p in INSTALLED if not os.path.lexists(os.path.join(root, p))]
    if missing:
        raise Failure("not installed under %s: %s" % (root, ", ".join(missing)))
    link = os.path.join(root, "bin/Orvane")
    if not os.path.islink(link) or os.path.isabs(os.readlink(link)):
        raise Failure("bin/Orvane is not a relative link into the prefix")
    return root


def check_validators(root):
    run(["desktop-file-validate", os.path.join(root, "share/applications/%s.desktop" % APP_ID)])
    run(["appstreamcli", "validate", "--no-net", os.path.join(root, "share/metainfo/%s.metainfo.xml" % APP_ID)])


def check_file_type(root, project, home):
    mime = os.path.join(root, "share/mime")
    run(["update-mime-database", mime])
    env = home.environment({"XDG_DATA_DIRS": os.path.join(root, "share") + ":/usr/local/share:/usr/share",
                            "XDG_CURRENT_DESKTOP": "", "DE": "generic"})
    # The name alone, and the content alone (the file under another name).
    renamed = home.file("no-suffix")
    shutil.copyfile(project, renamed)
    for path in (project, renamed):
        kind = run(["xdg-mime", "query", "filetype", path], env).strip()
        if kind != PROJECT_TYPE:
            raise Failure("xdg-mime names %s as %r, not %s" % (os.path.basename(path), kind, PROJECT_TYPE))


def check_opens(root, project, home, display):
    # Found on the PATH, as the desktop entry's Exec line finds it.
    env = home.program_environment(display, {"PATH": os.path.join(root, "bin") + ":" + os.environ.get("PATH", "")})
    # Named as a terminal names it, relative to the folder it is started in.
    app = Program(shutil.which("Orvane", path=env["PATH"]), [os.path.basename(project)], home, env,
                  cwd=os.path.dirname(project))
    x = xdisplay.XDisplay(display)
    name = os.path.splitext(os.path.basename(project))[0]
    try:
        def titled():
            for window in x.windows_of(app.pid):
                if window[3] == 0 and window[1].startswith("Orvane") and name in window[1]:
                    return window
            return None
        window = wait_until(titled, START_TIMEOUT, "the main window titled with %r" % name, alive=app.alive)
        print("opened: %r" % window[1])
        code = app.terminate(60)
        if code is None:
            raise Failure("the installed program did not end on SIGTERM")
    except Failure:
        print(app.output()[-3000:])
        raise
    finally:
        app.kill()
        x.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--own-display", action="store_true")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="orvane-install.")
    own = OwnDisplay() if args.own_display else None
    display = own.name if own else os.environ["DISPLAY"]
    home = Home()
    try:
        prefix = install(args.build, os.path.join(work, "prefix"))
        staged = install(args.build, "/usr", os.path.join(work, "stage"))
        print("installed into %s and under DESTDIR at %s" % (prefix, staged))
        check_validators(prefix)
        project = home.file("Documents/firstshow.ov")
        with open(project, "w") as f:
            f.write(PROJECT)
        check_file_type(prefix, project, home)
        check_opens(prefix, project, home, display)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        home.close()
        if own:
            own.close()
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
