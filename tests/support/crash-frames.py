#!/usr/bin/env python3
"""Prints the crash dumps a test process left, each frame of their
backtraces turned into its function, file and line.
    crash-frames.py <dump folder> <process id>
Only the dumps of that process count (a death test's child leaves its own).
A frame reads "<module>(<symbol>+<offset>) [<address>]", as
backtrace_symbols writes it: the offset counts from the symbol, or from the
module's start when the symbol is empty. addr2line (-f -C -i) then names the
function, its file and line, and the functions inlined there. A return
address stands after its call: the frame's line is that of the byte before
it."""

import glob
import os
import re
import shutil
import subprocess
import sys

FRAME = re.compile(r"^(?P<module>[^\s(]+)\((?P<symbol>[^)+]*)\+0x(?P<offset>[0-9a-fA-F]+)\)\s*\[0x[0-9a-fA-F]+\]")


def symbol_values(module, cache={}):
    """The dynamic symbols of a module by name (backtrace_symbols sees only those)."""
    if module not in cache:
        values = {}
        listed = subprocess.run(["nm", "-D", "--defined-only", module], capture_output=True, text=True)
        for line in listed.stdout.splitlines():
            parts = line.split()
            if len(parts) == 3:
                # Versioned names ("__libc_start_main@@GLIBC_2.34") as the frame gives them.
                values[parts[2].split("@")[0]] = int(parts[0], 16)
        cache[module] = values
    return cache[module]


def resolve(frames):
    """Each frame's (function, place) lines, from one addr2line run per module."""
    wanted = {}
    for index, match in frames:
        module, symbol, offset = match["module"], match["symbol"], int(match["offset"], 16)
        if not os.path.isfile(module):
            continue
        if symbol:
            base = symbol_values(module).get(symbol)
            if base is None:
                continue
            offset += base
        wanted.setdefault(module, []).append((index, max(offset - 1, 0)))
    named = {}
    for module, addresses in wanted.items():
        run = subprocess.run(["addr2line", "-f", "-C", "-i", "-a", "-e", module] + [hex(a) for _, a in addresses],
                             capture_output=True, text=True)
        groups, current = [], None
        for line in run.stdout.splitlines():
            if re.fullmatch(r"0x[0-9a-fA-F]+", line):
                current = []
                groups.append(current)
            elif current is not None:
                current.append(line)
        for (index, _), lines in zip(addresses, groups):
            pairs = [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
            if pairs and pairs[0][0] != "??":
                named[index] = pairs
    return named


def print_dump(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    print(f"==== crash dump {os.path.basename(path)}")
    at = lines.index("backtrace:") if "backtrace:" in lines else len(lines)
    for line in lines[:at + 1]:
        print(line)
    frames = [(i, m) for i, m in ((i, FRAME.match(line)) for i, line in enumerate(lines[at + 1:])) if m]
    named = resolve(frames) if shutil.which("addr2line") else {}
    for i, line in enumerate(lines[at + 1:]):
        if i not in named:
            print(f"  #{i} {line}")
            continue
        for depth, (function, place) in enumerate(named[i]):
            lead = f"  #{i}" if depth == 0 else "    inlined in"
            print(f"{lead} {function} at {place}")


def main():
    folder, pid = sys.argv[1], sys.argv[2]
    name = re.compile(rf"orvane-crash-\d{{8}}-\d{{6}}-{re.escape(pid)}-\d+\.dmp")
    for path in sorted(glob.glob(os.path.join(folder, "orvane-crash-*.dmp"))):
        if name.fullmatch(os.path.basename(path)):
            print_dump(path)


if __name__ == "__main__":
    main()
