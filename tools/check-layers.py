#!/usr/bin/env python3
"""Checks that includes and library links go one way, down the layers.

Reads the table of tools/layers.txt, then
  - scans every .h/.cpp under Quill, netsync, src, app, tests and bench for
    `#include "..."` lines naming a file of the tree, and
  - reads target_link_libraries() of the orvane_* libraries and of the
    libraries the table names in the CMakeLists.txt of Quill, netsync, src
    and app,
and prints each include or link that goes against the table, each scanned
source that no layer holds, and each loop of includes between the folders
of one layer of app/ (a folder's files of two layers are two rooms, each
top file of app/ a room of its own). Exits 1 when there is any: no violation
is tolerated.

  check-layers.py [--root DIR]
"""

import argparse
import fnmatch
import os
import re
import sys

SCANNED = ("Quill", "netsync", "src", "app", "tests", "bench")
CMAKE_FILES = ("src/CMakeLists.txt", "Quill/CMakeLists.txt", "netsync/CMakeLists.txt", "app/CMakeLists.txt")
SOURCE_EXT = (".h", ".cpp")
# The trees whose folders of one layer may not include each other in a loop.
FOLDER_LOOP_TREES = ("app",)
# Folders the build adds to the include path besides the tree root.
EXTRA_INCLUDE_ROOTS = ("tests",)

INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LIBRARY_RE = re.compile(r"^#\s*library\s+(\S+)\s*:\s*(\S+)\s*$")
LINK_RE = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


class TableError(Exception):
    pass


def read_table(path):
    """Returns (folders: [(folder, layer)], allowed: {layer: set}, libraries: {lib: layer})."""
    folders, allowed, libraries = [], {}, {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line:
                continue
            if line.startswith("#"):
                m = LIBRARY_RE.match(line)
                if m:
                    libraries[m.group(1)] = m.group(2)
                continue
            m = re.match(r"^([\w.-]+)\s*:(.*)$", line)
            if not m or "|" not in m.group(2):
                raise TableError(f"{path}:{number}: expected '<layer>: <folders> | <layers>'")
            layer = m.group(1)
            where, below = m.group(2).split("|", 1)
            if layer in allowed:
                raise TableError(f"{path}:{number}: layer {layer} given twice")
            allowed[layer] = set(below.split()) | {layer}
            for folder in where.split():
                folders.append((folder.strip("/"), layer))
    for layer, below in allowed.items():
        unknown = below - set(allowed)
        if unknown:
            raise TableError(f"{path}: layer {layer} may include unknown layers: {' '.join(sorted(unknown))}")
    for lib, layer in libraries.items():
        if layer not in allowed:
            raise TableError(f"{path}: library {lib} sits in unknown layer {layer}")
    # The longest folder decides.
    folders.sort(key=lambda fl: len(fl[0]), reverse=True)
    return folders, allowed, libraries


def layer_of(rel, folders):
    for folder, layer in folders:
        if "*" in folder:
            if fnmatch.fnmatchcase(rel, folder):
                return layer
        elif rel == folder or rel.startswith(folder + "/"):
            return layer
    return None


def resolve(root, including_rel, header):
    """The tree-relative path the include names, or None when it names no file of the tree."""
    candidates = [os.path.join(os.path.dirname(including_rel), header), header]
    candidates += [os.path.join(extra, header) for extra in EXTRA_INCLUDE_ROOTS]
    for candidate in candidates:
        rel = os.path.normpath(candidate)
        if rel.startswith(".."):
            continue
        if os.path.isfile(os.path.join(root, rel)):
            return rel.replace(os.sep, "/")
    return None


def source_files(root):
    for top in SCANNED:
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE_EXT):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def include_violations(root, folders, allowed):
    """Yields a message naming the file and line of each include against the table."""
    for rel in source_files(root):
        own = layer_of(rel, folders)
        if own is None:
            # A folder the table does not name would escape every floor.
            yield f"{rel}: in no layer: add its folder to tools/layers.txt"
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                target = resolve(root, rel, m.group(1))
                if target is None:
                    continue
                other = layer_of(target, folders)
                if other is None or other in allowed[own]:
                    continue
                yield f"{rel}:{number}: layer {own} includes layer {other}: {m.group(1)}"


def room_of(rel, layer):
    """A file's room: its folder under the tree's top (its own name for a
    file at the top) and its layer."""
    parts = rel.split("/")
    where = "/".join(parts[:2]) if len(parts) > 2 else os.path.splitext(rel)[0]
    return f"{where} ({layer})"


def strongly_connected(edges):
    """The groups of nodes of more than one that reach each other, each sorted."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(start):
        # Tarjan's algorithm, iterative: a frame is a node and its successors left.
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for nxt in successors:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(edges.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return sorted(groups)


def folder_loops(root, folders):
    """Yields a message for each group of rooms of app/ that include each
    other in a loop, with one include for each tie inside it."""
    edges, example = {}, {}
    for rel in source_files(root):
        if rel.split("/")[0] not in FOLDER_LOOP_TREES:
            continue
        own = layer_of(rel, folders)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                target = resolve(root, rel, m.group(1))
                if target is None or target.split("/")[0] not in FOLDER_LOOP_TREES:
                    continue
                a, b = room_of(rel, own), room_of(target, layer_of(target, folders))
                if a == b:
                    continue
                edges.setdefault(a, set()).add(b)
                example.setdefault((a, b), f"{rel} includes {m.group(1)}")
    for group in strongly_connected(edges):
        members = set(group)
        ties = [example[(a, b)] for a in group for b in sorted(edges.get(a, ())) if b in members]
        yield "rooms that include each other in a loop: " + ", ".join(group) + ": " + "; ".join(ties)


def is_project_library(name, libraries):
    """Whether a CMake target is one of the tree's libraries: the table names
    it, or it has the orvane_ prefix (and then must be in the table)."""
    return name in libraries or name.startswith("orvane_")


def link_violations(root, allowed, libraries):
    """Yields a message naming the file and line of each library link against the table."""
    for rel in CMAKE_FILES:
        path = os.path.join(root, rel)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        # Comments out, keeping the line count.
        text = re.sub(r"#[^\n]*", "", text)
        for m in LINK_RE.finditer(text):
            number = text.count("\n", 0, m.start()) + 1
            words = m.group(1).split()
            if not words or not is_project_library(words[0], libraries):
                continue
            target = words[0]
            if target not in libraries:
                yield f"{rel}:{number}: library {target} has no layer: add '# library {target}: <layer>' to tools/layers.txt"
                continue
            own = libraries[target]
            for lib in words[1:]:
                if lib in LINK_KEYWORDS or not is_project_library(lib, libraries):
                    continue
                other = libraries.get(lib)
                if other is None:
                    yield f"{rel}:{number}: library {lib} has no layer: add '# library {lib}: <layer>' to tools/layers.txt"
                elif other not in allowed[own]:
                    yield f"{rel}:{number}: layer {own} links layer {other}: {target} links {lib}"


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks that includes and links go down the layers.")
    parser.add_argument("--root", default=os.path.dirname(here), help="the tree (default: this script's tree)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)

    try:
        folders, allowed, libraries = read_table(os.path.join(root, "tools", "layers.txt"))
    except (OSError, TableError) as e:
        print(f"check-layers: {e}", file=sys.stderr)
        return 2

    found = list(include_violations(root, folders, allowed))
    found += list(link_violations(root, allowed, libraries))
    found += list(folder_loops(root, folders))

    for message in found:
        print(message)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
