#!/usr/bin/env python3
"""Groups the units of a library into batches for one compiler run each.

Usage: unity-batches.py <source root> <batch size> [--prefix P] [--group-depth N]
                        <unit.cpp|header.h>...

Prints one line per unit, "<group>\t<path>", for CMake's UNITY_GROUP, and one
line "#undef\t<name>" per macro a unit defines, which the batch undefines
after each unit so that the next one starts without it. Where the unit's own
header (same folder and name, ".h") declares a Qt meta-object, the line ends
in a third field, "\t<folder>/moc_<name>.cpp": the batch includes that moc
output after the unit, so that it is compiled with the headers the batch has
parsed already instead of in a unit of its own. A meta-object header without
a unit of its own name in a batch (header-only, or its unit compiled alone)
goes to a batch of its folder, one whose units include it where there is
one: a line "moc\t<group>\t<folder>/moc_<name>.cpp". Headers (.h) may be
given among the units for that. Units of
one folder (with --group-depth N, of one folder N levels below the root,
subfolders included) are batched together, in the order given, in batches of even
sizes; a unit that would be alone joins a batch of another folder. A unit
whose file-local names (anything in an unnamed namespace or declared static
at namespace scope, the classes a unit defines, and the names its
using-declarations bring in) would clash with a unit already in a batch goes
to the next batch where it fits, so no batch holds two definitions of one
name. A name inside a named namespace is that namespace's, and the same
using-declaration in two units is no clash. The reading of the sources is a light one: comments, strings and
preprocessor lines are dropped, braces are matched, and the name declared by
each statement is the identifier before its first "(", "=", "[" or "{".
"""

import os
import re
import sys

KEYWORDS = {
    "static_assert", "void", "return", "if", "for", "while", "switch", "sizeof",
    "alignof", "decltype", "operator", "const", "constexpr", "inline", "static",
    "noexcept", "Q_DECLARE_METATYPE", "Q_LOGGING_CATEGORY", "Q_DECLARE_LOGGING_CATEGORY",
}
IDENT = re.compile(r"[A-Za-z_]\w*$")
MACRO = re.compile(r"[A-Z][A-Z0-9_]*$")


def strip(text):
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'R"(\w*)\((.*?)\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    text = re.sub(r"^\s*#[^\n]*(\\\n[^\n]*)*", "", text, flags=re.M)
    return text


def declared_name(tokens):
    if tokens[:1] == ["template"]:
        depth = 0
        for i, tok in enumerate(tokens):
            if tok == "<":
                depth += 1
            elif tok == ">":
                depth -= 1
                if depth == 0:
                    tokens = tokens[i + 1:]
                    break
    if not tokens:
        return None
    if tokens[0] in ("struct", "class", "enum", "union"):
        k = 1
        if k < len(tokens) and tokens[k] in ("class", "struct"):
            k += 1
        if k < len(tokens) and IDENT.match(tokens[k]):
            return tokens[k]
        return None
    if tokens[0] == "using":
        return tokens[1] if len(tokens) > 2 and tokens[2] == "=" else None
    if tokens[0] == "typedef":
        return tokens[-1] if IDENT.match(tokens[-1]) else None
    angle = 0  # inside a template's argument list, as in std::function<void()>
    for i, tok in enumerate(tokens):
        if tok == "<":
            angle += 1
        elif tok == ">" and angle:
            angle -= 1
        if angle:
            continue
        if tok in ("(", "=", "[", "{"):
            if tok == "(" and i == 1 and MACRO.match(tokens[0]):
                return None  # a macro's invocation, such as a test's
            if i > 0 and IDENT.match(tokens[i - 1]) and tokens[i - 1] not in KEYWORDS:
                if i >= 2 and tokens[i - 2] == "::":
                    return None  # a member defined out of its class
                return tokens[i - 1]
            return None
    return tokens[-1] if IDENT.match(tokens[-1]) and tokens[-1] not in KEYWORDS else None


def declarators(tokens):
    """The statement split at its commas outside brackets and template
    argument lists."""
    parts = [[]]
    depth = 0
    angle = 0
    for tok in tokens:
        if tok in ("(", "[", "{"):
            depth += 1
        elif tok in (")", "]", "}"):
            depth -= 1
        elif tok == "<" and not depth:
            angle += 1
        elif tok == ">" and not depth and angle:
            angle -= 1
        elif tok == "," and not depth and not angle:
            parts.append([])
            continue
        parts[-1].append(tok)
    return parts


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


META_OBJECT = re.compile(r"^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_NAMESPACE_EXPORT)\b", re.M)


def moc_include(root, header):
    folder, name = os.path.split(os.path.relpath(header, root))
    base = os.path.splitext(name)[0]
    return f"{folder}/moc_{base}.cpp" if folder else f"moc_{base}.cpp"


def own_moc(root, unit):
    header = os.path.splitext(unit)[0] + ".h"
    if not META_OBJECT.search(read(header)):
        return None
    return moc_include(root, header)


def defined_macros(path):
    return set(re.findall(r"^\s*#\s*define\s+([A-Za-z_]\w*)", read(path), flags=re.M))


# Boost.Asio and the standalone Asio (which Ableton Link uses) declare the
# same global helper namespaces (asio_execution_set_done_fn and others), so
# one compiler run cannot take units of both; units of one of them go
# together. Found through the tree's own headers a unit includes.
ASIO_FAMILIES = (
    (re.compile(r"^\s*#\s*include\s*<boost/asio[/.>]", re.M), "Boost.Asio"),
    (re.compile(r"^\s*#\s*include\s*<(asio[/.]|ableton/)", re.M), "standalone Asio"),
)
ASIO_NAMESPACES = "<the global namespaces of Asio>"
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def asio_family(path, root, seen=None):
    """The Asio family a unit brings in, itself or through the tree's headers
    it includes (the first found), or None."""
    seen = set() if seen is None else seen
    if path in seen:
        return None
    seen.add(path)
    text = read(path)
    for pattern, family in ASIO_FAMILIES:
        if pattern.search(text):
            return family
    for header in QUOTED_INCLUDE.findall(text):
        for base in (os.path.dirname(path), root):
            candidate = os.path.normpath(os.path.join(base, header))
            if os.path.isfile(candidate):
                found = asio_family(candidate, root, seen)
                if found:
                    return found
                break
    return None


def local_names(path, root=None):
    unit = path
    text = strip(read(path))
    tokens = re.findall(r"[A-Za-z_]\w*|::|\S", text)
    names = set()
    usings = {}  # name -> what the using-declaration names
    directives = set()  # namespaces named by file-scope using-directives
    spaces = []  # the named namespaces around the statement
    widths = []  # how many of them each open "ns" scope added
    stack = []  # "anon", "ns" or "block"
    current = []

    def scope():
        for kind in reversed(stack):
            if kind != "ns":
                return kind
        return "file"

    def qualified(name):
        # Inside a named namespace a name is that namespace's: two units that
        # keep their helpers in namespaces of their own never clash.
        return "::".join(spaces + [name])

    def record(stmt, opens_body):
        where = scope()
        if where == "block" or not stmt:
            return
        if stmt[:2] == ["using", "namespace"]:
            # A using-directive outside any named namespace stays in force for
            # the units after it in the batch.
            if not spaces:
                directives.add("".join(stmt[2:]))
            return
        if stmt[0] == "using" and "=" not in stmt:
            # "using A::name;" brings a name in, which a file-local one of the
            # same name in the batch would clash with; the same declaration
            # in two units does not.
            if IDENT.match(stmt[-1]):
                usings[qualified(stmt[-1])] = "".join(stmt[1:])
            return
        if stmt[:2] == ["INSTANTIATE_TEST_SUITE_P", "("] and len(stmt) > 4 and stmt[3] == ",":
            # The instantiation defines functions named after its prefix and
            # suite.
            names.add(qualified(f"gtest_{stmt[2]}{stmt[4]}_instantiation"))
            return
        local = where == "anon" or "static" in stmt[:3]
        defines_type = opens_body and stmt[0] in ("struct", "class", "enum", "union")
        if local or defines_type:
            parts = declarators(stmt) if local and not defines_type else [stmt]
            name = declared_name(parts[0])
            if name:
                names.add(qualified(name))
            # "const T a(1), b(2);" declares b too.
            for part in parts[1:]:
                if part and IDENT.match(part[0]):
                    names.add(qualified(part[0]))

    for tok in tokens:
        if tok == "{":
            if current[-1:] == ["namespace"] or current[-2:-1] == ["inline"] and current[-1:] == ["namespace"]:
                stack.append("anon")
            elif "namespace" in current and all(IDENT.match(t) or t == "::" for t in current):
                at = current.index("namespace")
                path = [t for t in current[at + 1:] if t != "::" and t != "inline"]
                stack.append("ns")
                spaces.extend(path)
                widths.append(len(path))
            else:
                record(current, True)
                stack.append("block")
            current = []
        elif tok == "}":
            if stack and stack.pop() == "ns":
                del spaces[len(spaces) - widths.pop():]
            current = []
        elif tok == ";":
            record(current, False)
            current = []
        else:
            current.append(tok)
    family = asio_family(unit, root if root is not None else os.path.dirname(unit))
    if family:
        # As a using-declaration: units of one family share it, units of the
        # two clash.
        usings[ASIO_NAMESPACES] = family
    return Names(names, usings, directives)


class Names:
    """A unit's file-local names (qualified by the named namespaces around
    them), the names its using-declarations bring in (with what each one
    names), and the namespaces its file-scope using-directives open."""

    def __init__(self, defined=(), usings=None, directives=()):
        self.defined = set(defined)
        self.usings = dict(usings or {})
        self.directives = set(directives)

    def visible(self):
        return self.defined | self.usings.keys()

    def clashes(self, other):
        if self.defined & other.defined:
            return True
        if self.defined & other.usings.keys() or other.defined & self.usings.keys():
            return True
        if any(other.usings.get(name, what) != what for name, what in self.usings.items()):
            return True
        # A directive of either unit shows N::name at file scope, beside a
        # file-scope name of the other.
        for space in self.directives | other.directives:
            for one, two in ((self, other), (other, self)):
                opened = {name[len(space) + 2:] for name in one.visible() if name.startswith(space + "::")}
                if opened & {name for name in two.visible() if "::" not in name}:
                    return True
        return False

    def update(self, other):
        self.defined |= other.defined
        self.usings.update(other.usings)
        self.directives |= other.directives


class Batch:
    def __init__(self, folder):
        self.folder = folder
        self.names = Names()
        self.units = []

    def fits(self, names, limit):
        return len(self.units) < limit and not self.names.clashes(names)

    def add(self, unit, names):
        self.names.update(names)
        self.units.append(unit)


def shared_depth(a, b):
    depth = 0
    for x, y in zip(a.split(os.sep), b.split(os.sep)):
        if x != y:
            break
        depth += 1
    return depth


def grouping_folder(root, unit, depth):
    """The folder whose units are batched together: the unit's own, or with
    a depth, its folder cut to that many levels below the root."""
    folder = os.path.dirname(unit)
    if depth is None:
        return folder
    rel = os.path.relpath(folder, root)
    parts = [] if rel == "." else rel.split(os.sep)
    return os.path.join(root, *parts[:depth])


def make_batches(units, size, names_of, folder_of=os.path.dirname):
    """Units of one folder are batched together, in the order given, in as
    few batches as the size allows and of even sizes (seventeen units give
    nine and eight, not sixteen and one). A unit left alone in its folder
    then joins a batch of another folder, the nearest one that has room and
    no clash, or a batch of other such units."""
    by_folder = {}
    for unit in units:
        by_folder.setdefault(folder_of(unit), []).append(unit)
    batches = []
    for folder, files in by_folder.items():
        limit = -(-len(files) // -(-len(files) // size))
        mine = []
        for unit in files:
            names = names_of(unit)
            batch = next((b for b in mine if b.fits(names, limit)), None)
            if batch is None:
                batch = Batch(folder)
                mine.append(batch)
            batch.add(unit, names)
        batches.extend(mine)
    alone = [b for b in batches if len(b.units) == 1]
    for single in alone:
        if len(single.units) != 1:
            continue  # another lone unit has joined it
        unit = single.units[0]
        names = names_of(unit)
        hosts = [b for b in batches if b is not single and len(b.units) > 0
                 and (len(b.units) > 1 or b in alone) and b.fits(names, size)]
        if not hosts:
            continue
        host = max(hosts, key=lambda b: (len(b.units) > 1, shared_depth(b.folder, single.folder)))
        host.add(unit, names)
        single.units = []
    return [b for b in batches if b.units]


def main():
    root = sys.argv[1]
    size = max(1, int(sys.argv[2]))
    args = sys.argv[3:]
    prefix = ""
    depth = None
    while args[:1] in (["--prefix"], ["--group-depth"]):
        if args[0] == "--prefix":
            prefix = args[1]
        else:
            depth = max(0, int(args[1]))
        args = args[2:]
    units = [u for u in args if u.endswith(".cpp")]
    headers = [h for h in args if h.endswith(".h")]
    macros = set()
    for unit in units:
        macros |= defined_macros(unit)
    for name in sorted(macros):
        print(f"#undef\t{name}")
    batches = make_batches(units, size, lambda unit: local_names(unit, root),
                           lambda unit: grouping_folder(root, unit, depth))
    counts = {}
    keys = []
    for batch in batches:
        key = prefix + re.sub(r"\W", "_", os.path.relpath(batch.folder, root))
        keys.append(f"{key}_{counts.get(key, 0)}")
        counts[key] = counts.get(key, 0) + 1
    attached = set()
    for key, batch in zip(keys, batches):
        for unit in batch.units:
            moc = own_moc(root, unit) if len(batch.units) > 1 else None
            if moc:
                attached.add(os.path.splitext(unit)[0] + ".h")
            print(f"{key}\t{unit}" + (f"\t{moc}" if moc else ""))
    for header in headers:
        if header in attached or not META_OBJECT.search(read(header)):
            continue
        folder = os.path.dirname(header)
        shared = [(key, batch) for key, batch in zip(keys, batches) if len(batch.units) > 1
                  and any(os.path.dirname(unit) == folder for unit in batch.units)]
        if not shared:
            continue
        name = os.path.basename(header)
        pattern = re.compile(r'#\s*include\s*"([^"]*/)?' + re.escape(name) + '"')
        chosen = next((key for key, batch in shared
                       if any(pattern.search(read(unit)) for unit in batch.units)), shared[0][0])
        print(f"moc\t{chosen}\t{moc_include(root, header)}")


if __name__ == "__main__":
    main()
