#!/usr/bin/env python3
"""Checks that every resource the program names by a literal path (":/...",
"qrc:/..." in the C++, QML and style sheets of the tree) is listed in a .qrc
file, that every file a .qrc lists exists, and that each .qrc of app/ and
src/ is registered by a Q_INIT_RESOURCE of its name (a resource in a static
library is linked in only through it; the shader folders' are registered by
code CMake writes). A missing resource shows as no icon, a blank cursor or a
fallback picture at run time, with no message: this finds it before.

usage: check-resources.py [source root]"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

AREAS = ("app", "src", "shaders", "ui_qml")
REGISTERED_AREAS = ("app", "src")
SOURCE_SUFFIXES = (".cpp", ".h", ".qml", ".js", ".qss")
# A literal path to a file with a suffix; paths built with arguments ("%1")
# are left out.
# Named on purpose without a .qrc entry in the tree, each with what happens.
NOT_IN_TREE = {
    "/police/roboto.ttf": "compiled in from the system's font by app/CMakeLists.txt",
    "/icones/misc/texture3_Orvane_1920x1080.jpg":
        "the default background's name in saved projects; defaultBackgroundImage() draws it",
    "/ui_qml/Sequencer/Sequencer.qml": "the bottom dock hosts it only when it is compiled in",
}
REGISTRATION = re.compile(r"Q_INIT_RESOURCE\((\w+)\)")
REFERENCE = re.compile(r"(?:qrc)?:(/[A-Za-z0-9_@./\-]+\.[A-Za-z0-9]+)(?=[\"')\s])")


def listed_resources(root):
    """Every resource path the .qrc files compile in, the .qrc files that need
    a registration, and the problems found."""
    listed, needing, problems = set(), {}, []
    for area in AREAS:
        for folder, _, names in os.walk(os.path.join(root, area)):
            for name in names:
                if not name.endswith(".qrc"):
                    continue
                qrc = os.path.join(folder, name)
                if area in REGISTERED_AREAS:
                    needing[name[:-len(".qrc")]] = os.path.relpath(qrc, root)
                try:
                    tree = ElementTree.parse(qrc)
                except ElementTree.ParseError as error:
                    problems.append("%s: unreadable (%s)" % (os.path.relpath(qrc, root), error))
                    continue
                for resource in tree.getroot().iter("qresource"):
                    prefix = resource.get("prefix", "/").rstrip("/")
                    for entry in resource.iter("file"):
                        relative = entry.text.strip()
                        if not os.path.isfile(os.path.join(folder, relative)):
                            problems.append("%s lists %s, which does not exist"
                                            % (os.path.relpath(qrc, root), relative))
                        listed.add(prefix + "/" + (entry.get("alias") or relative))
    return listed, needing, problems


def named_resources(root):
    """{resource path: [source files naming it]}, and the names of the
    resources the sources register."""
    named, registered = {}, set()
    for area in AREAS:
        for folder, _, names in os.walk(os.path.join(root, area)):
            for name in names:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in REFERENCE.finditer(text):
                    named.setdefault(match.group(1), []).append(os.path.relpath(path, root))
                registered.update(REGISTRATION.findall(text))
    return named, registered


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    listed, needing, problems = listed_resources(root)
    named, registered = named_resources(root)
    for name, qrc in sorted(needing.items()):
        if name not in registered:
            problems.append("%s is registered by no Q_INIT_RESOURCE(%s)" % (qrc, name))
    for resource, sources in sorted(named.items()):
        if resource not in listed and resource not in NOT_IN_TREE:
            problems.append(":%s is named in %s and compiled in by no .qrc" % (resource, ", ".join(sorted(set(sources)))))
    for problem in problems:
        print(problem)
    if problems:
        print("%d resource problem(s)" % len(problems))
        return 1
    print("every named resource is compiled in")
    return 0


if __name__ == "__main__":
    sys.exit(main())
