#!/usr/bin/env python3
"""Checks that no source file of the tree (C++, Python, QML) runs over 2,000 lines.

  check-file-lengths.py [ROOT] [--max N]

Prints each .h/.cpp/.py/.qml under ROOT/app, src, Quill, netsync, tests,
bench and tools longer than the limit, with its line count, and exits 1 when there is any. A file that long is split by
moving a family of its code to a file of its own beside it.
"""

import argparse
import os
import sys

FOLDERS = ("app", "src", "Quill", "netsync", "tests", "bench", "tools")
SOURCE_EXT = (".h", ".cpp", ".py", ".qml")
MAX_LINES = 2000


def long_files(root, limit):
    """Returns [(path relative to root, line count)] of the files over the limit."""
    found = []
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, "rb") as f:
                    count = sum(1 for _ in f)
                if count > limit:
                    found.append((os.path.relpath(path, root), count))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--max", type=int, default=MAX_LINES)
    args = parser.parse_args()
    if not os.path.isdir(args.root):
        print(f"check-file-lengths: no such folder: {args.root}", file=sys.stderr)
        return 2
    found = long_files(args.root, args.max)
    for path, count in found:
        print(f"{path}: {count} lines, over {args.max}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
