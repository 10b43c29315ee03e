#!/usr/bin/env python3
"""Groups the units of a library into batches for one compiler run each.

Usage: unity-batches.py <source root> <batch size> [--prefix P] <unit.cpp|header.h>...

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
one folder are batched together, in the order given. A unit whose file-local
names (anything in an unnamed namespace or declared static at namespace
scope, the classes a unit defines, and the names its using-declarations
bring in) would clash with a unit already in a
batch goes to the next batch where it fits, so no batch holds two definitions
of one name. The reading of the sources is a light one: comments, strings and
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
            if tok == "(" and i > 0 and MACRO.match(tokens[i - 1]):
                return None  # a macro's invocation, such as a test's
            if i > 0 and IDENT.match(tokens[i - 1]) and tokens[i - 1] not in KEYWORDS:
                if i >= 2 and tokens[i - 2] == "::":
                    return None  # a member defined out of its class
                return tokens[i - 1]
            return None
    return tokens[-1] if IDENT.match(tokens[-1]) and tokens[-1] not in KEYWORDS else None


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


def local_names(path):
    text = strip(read(path))
    tokens = re.findall(r"[A-Za-z_]\w*|::|\S", text)
    names = set()
    stack = []  # "anon", "ns" or "block"
    current = []

    def scope():
        for kind in reversed(stack):
            if kind != "ns":
                return kind
        return "file"

    def record(stmt, opens_body):
        where = scope()
        if where == "block" or not stmt:
            return
        if stmt[0] == "using" and stmt[1:2] != ["namespace"] and "=" not in stmt:
            # "using A::name;" brings a name in, which a file-local one of the
            # same name in the batch would clash with.
            if IDENT.match(stmt[-1]):
                names.add(stmt[-1])
            return
        local = where == "anon" or "static" in stmt[:3]
        defines_type = opens_body and stmt[0] in ("struct", "class", "enum", "union")
        if local or defines_type:
            name = declared_name(stmt)
            if name:
                names.add(name)

    for tok in tokens:
        if tok == "{":
            if current[-1:] == ["namespace"] or current[-2:-1] == ["inline"] and current[-1:] == ["namespace"]:
                stack.append("anon")
            elif "namespace" in current and all(IDENT.match(t) or t == "::" for t in current):
                stack.append("ns")
            else:
                record(current, True)
                stack.append("block")
            current = []
        elif tok == "}":
            if stack:
                stack.pop()
            current = []
        elif tok == ";":
            record(current, False)
            current = []
        else:
            current.append(tok)
    return names


def main():
    root = sys.argv[1]
    size = max(1, int(sys.argv[2]))
    args = sys.argv[3:]
    prefix = ""
    if args[:1] == ["--prefix"]:
        prefix, args = args[1], args[2:]
    units = [u for u in args if u.endswith(".cpp")]
    headers = [h for h in args if h.endswith(".h")]
    macros = set()
    for unit in units:
        macros |= defined_macros(unit)
    for name in sorted(macros):
        print(f"#undef\t{name}")
    by_folder = {}
    for unit in units:
        by_folder.setdefault(os.path.dirname(unit), []).append(unit)
    for folder, files in by_folder.items():
        key = prefix + re.sub(r"\W", "_", os.path.relpath(folder, root))
        batches = []  # (names, files)
        for unit in files:
            names = local_names(unit)
            for batch in batches:
                if len(batch[1]) < size and not (batch[0] & names):
                    batch[0].update(names)
                    batch[1].append(unit)
                    break
            else:
                batches.append((set(names), [unit]))
        attached = set()
        for index, (_, members) in enumerate(batches):
            for unit in members:
                moc = own_moc(root, unit) if len(members) > 1 else None
                if moc:
                    attached.add(os.path.splitext(unit)[0] + ".h")
                print(f"{key}_{index}\t{unit}" + (f"\t{moc}" if moc else ""))
        shared = [(index, members) for index, (_, members) in enumerate(batches) if len(members) > 1]
        for header in headers:
            if os.path.dirname(header) != folder or header in attached or not shared:
                continue
            if not META_OBJECT.search(read(header)):
                continue
            name = os.path.basename(header)
            pattern = re.compile(r'#\s*include\s*"([^"]*/)?' + re.escape(name) + '"')
            chosen = next((index for index, members in shared
                           if any(pattern.search(read(unit)) for unit in members)), shared[0][0])
            print(f"moc\t{key}_{chosen}\t{moc_include(root, header)}")


if __name__ == "__main__":
    main()
