"""The accessible tree of a Qt program, read over AT-SPI on a private D-Bus
bus: the entries of its menus with their places in the menu, and the names
of its widgets (shown or not), for the tests that must find an entry by its
text or tell whether the program has it at all.

Qt joins an accessibility bus named in the X root window's AT_SPI_BUS
property at its start (it needs a session bus too: the same private bus
serves as both). Only a program started while the property is set exports
its tree; a program started after `Bus.close()` runs without accessibility,
so a measured run is not slowed by it.

The D-Bus client is the protocol's little-endian wire format over the bus's
Unix socket, the few calls AT-SPI needs: no library beyond the standard one.
"""

import os
import socket
import struct
import subprocess
import tempfile
import time

_ALIGN = {"y": 1, "b": 4, "n": 2, "q": 2, "i": 4, "u": 4, "x": 8, "t": 8, "d": 8, "h": 4,
          "s": 4, "o": 4, "g": 1, "a": 4, "(": 8, "{": 8, "v": 1}
_FIXED = {"y": "B", "b": "I", "n": "h", "q": "H", "i": "i", "u": "I", "x": "q", "t": "Q", "d": "d", "h": "I"}

ATSPI_ROOT = "/org/a11y/atspi/accessible/root"
_ROWS = {"combo box", "list", "table", "tree table", "tree"}
ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"


class BusError(Exception):
    pass


def _split(signature):
    """The complete types of a signature, in order."""
    types, i = [], 0
    while i < len(signature):
        j = _end(signature, i)
        types.append(signature[i:j])
        i = j
    return types


def _end(signature, i):
    c = signature[i]
    if c == "a":
        return _end(signature, i + 1)
    if c in "({":
        close = ")" if c == "(" else "}"
        depth, j = 0, i
        while True:
            if signature[j] in "({":
                depth += 1
            elif signature[j] in ")}":
                depth -= 1
                if depth == 0:
                    assert signature[j] == close
                    return j + 1
            j += 1
    return i + 1


class _Writer:
    def __init__(self):
        self.data = bytearray()

    def pad(self, n):
        while len(self.data) % n:
            self.data.append(0)

    def put(self, kind, value):
        if kind in _FIXED:
            self.pad(_ALIGN[kind])
            self.data += struct.pack("<" + _FIXED[kind], value)
        elif kind in "so":
            raw = value.encode()
            self.pad(4)
            self.data += struct.pack("<I", len(raw)) + raw + b"\0"
        elif kind == "g":
            raw = value.encode()
            self.data += struct.pack("<B", len(raw)) + raw + b"\0"
        elif kind == "v":
            signature, inner = value
            self.put("g", signature)
            self.put(signature, inner)
        elif kind[0] == "a":
            element = kind[1:]
            self.pad(4)
            at = len(self.data)
            self.data += b"\0\0\0\0"
            self.pad(_ALIGN[element[0]])
            start = len(self.data)
            for item in value:
                self.put(element, item)
            struct.pack_into("<I", self.data, at, len(self.data) - start)
        elif kind[0] in "({":
            self.pad(8)
            for part, item in zip(_split(kind[1:-1]), value):
                self.put(part, item)
        else:
            raise BusError("cannot write type %r" % kind)


class _Reader:
    def __init__(self, data, offset=0):
        self.data, self.at = data, offset

    def pad(self, n):
        self.at += (-self.at) % n

    def get(self, kind):
        if kind in _FIXED:
            self.pad(_ALIGN[kind])
            fmt = "<" + _FIXED[kind]
            value = struct.unpack_from(fmt, self.data, self.at)[0]
            self.at += struct.calcsize(fmt)
            return bool(value) if kind == "b" else value
        if kind in "so":
            self.pad(4)
            n = struct.unpack_from("<I", self.data, self.at)[0]
            value = self.data[self.at + 4:self.at + 4 + n].decode("utf-8", "replace")
            self.at += 4 + n + 1
            return value
        if kind == "g":
            n = self.data[self.at]
            value = self.data[self.at + 1:self.at + 1 + n].decode()
            self.at += 1 + n + 1
            return value
        if kind == "v":
            return self.get(self.get("g"))
        if kind[0] == "a":
            self.pad(4)
            n = struct.unpack_from("<I", self.data, self.at)[0]
            self.at += 4
            element = kind[1:]
            self.pad(_ALIGN[element[0]])
            end, items = self.at + n, []
            while self.at < end:
                items.append(self.get(element))
            if element[0] == "{":
                return dict(items)
            return items
        if kind[0] in "({":
            self.pad(8)
            return tuple(self.get(part) for part in _split(kind[1:-1]))
        raise BusError("cannot read type %r" % kind)


class Connection:
    """One connection to a bus, for method calls."""

    def __init__(self, address, timeout=10.0):
        self.timeout = timeout
        path = None
        for part in address.split(";")[0].split(":", 1)[1].split(","):
            key, _, value = part.partition("=")
            if key == "path":
                path = value
            elif key == "abstract":
                path = "\0" + value
        if path is None:
            raise BusError("not a Unix socket address: %s" % address)
        self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._sock.settimeout(timeout)
        self._sock.connect(path)
        self._sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
        if not self._line().startswith(b"OK "):
            raise BusError("the bus refused the connection")
        self._sock.sendall(b"BEGIN\r\n")
        self._buffer = b""
        self._serial = 0
        self.name = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello")[0]

    def _line(self):
        line = b""
        while not line.endswith(b"\r\n"):
            byte = self._sock.recv(1)
            if not byte:
                raise BusError("the bus closed the connection")
            line += byte
        return line

    def close(self):
        self._sock.close()

    def call(self, destination, path, interface, member, signature="", *args):
        """The reply's values, as a list; BusError for an error reply."""
        self._serial += 1
        body = _Writer()
        for kind, value in zip(_split(signature), args):
            body.put(kind, value)
        fields = [(1, ("o", path)), (3, ("s", member)), (6, ("s", destination))]
        if interface:
            fields.append((2, ("s", interface)))
        if signature:
            fields.append((8, ("g", signature)))
        head = _Writer()
        head.data += struct.pack("<cBBBII", b"l", 1, 0, 1, len(body.data), self._serial)
        head.put("a(yv)", fields)
        head.pad(8)
        self._sock.sendall(bytes(head.data) + bytes(body.data))
        deadline = time.monotonic() + self.timeout
        while True:
            kind, headers, payload = self._message(deadline)
            if headers.get(5) != self._serial or kind not in (2, 3):
                continue
            values = _Reader(payload).get("(" + headers.get(8, "") + ")") if headers.get(8) else ()
            if kind == 3:
                raise BusError("%s: %s" % (headers.get(4), values[0] if values else ""))
            return list(values)

    def _message(self, deadline):
        while True:
            if len(self._buffer) >= 16:
                if self._buffer[0:1] != b"l":
                    raise BusError("a big-endian message: not read here")
                length, _, fields_length = struct.unpack_from("<III", self._buffer, 4)
                head_end = 16 + fields_length + (-(16 + fields_length)) % 8
                if len(self._buffer) >= head_end + length:
                    raw, self._buffer = self._buffer[:head_end + length], self._buffer[head_end + length:]
                    headers = dict(_Reader(raw, 12).get("a(yv)"))
                    return raw[1], headers, raw[head_end:]
            left = deadline - time.monotonic()
            if left <= 0:
                raise BusError("no reply from the bus in %.0f s" % self.timeout)
            self._sock.settimeout(left)
            chunk = self._sock.recv(65536)
            if not chunk:
                raise BusError("the bus closed the connection")
            self._buffer += chunk


class Node:
    """One accessible object: its role, name, place ((x, y, width, height):
    on the screen when shown; an unopened menu's entries give theirs inside
    the menu), and children."""

    def __init__(self, role, name, extents, children, address=None):
        self.role, self.name, self.extents, self.children = role, name, extents, children
        self.address = address      # (bus name, object path), for reading it again

    def holding(self, node):
        """The child of this node whose subtree holds node, or None."""
        return next((child for child in self.children if any(n is node for n in child.walk())), None)

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find(self, role=None, name=None):
        """Every node below (this one too) of that role and name."""
        return [n for n in self.walk() if (role is None or n.role == role) and (name is None or n.name == name)]

    def menu(self, *path):
        """The menu entry at the end of a path of entry texts, from the menu
        bar ("File", "Export As Video..."), or None."""
        node = self
        for text in path:
            found = [n for n in node.walk() if n.role == "menu item" and n.name == text and n is not node]
            if not found:
                return None
            node = found[0]
        return node

    def __repr__(self):
        return "%s %r %s" % (self.role, self.name, self.extents)


class Bus:
    """A private bus for one display: set up before the program starts,
    closed before a program that is to run without accessibility starts."""

    def __init__(self, x, folder=None):
        self._x = x
        self._folder = tempfile.mkdtemp(prefix="a11y.", dir=folder)
        self.address = "unix:path=" + os.path.join(self._folder, "bus")
        self._daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + self.address],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(self._folder, "bus")):
            if self._daemon.poll() is not None or time.monotonic() > deadline:
                raise BusError("dbus-daemon did not start")
            time.sleep(0.02)
        x.set_root_string("AT_SPI_BUS", self.address)
        self._connection = None

    def environment(self):
        """What the program's environment needs beside the root property."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def tree(self, pid, timeout=30.0):
        """The accessible tree of the program with that process id, once it
        has joined the bus and shows its menu bar."""
        if self._connection is None:
            self._connection = Connection(self.address)
        deadline = time.monotonic() + timeout
        while True:
            for name in self._connection.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "ListNames")[0]:
                if not name.startswith(":") or name == self._connection.name:
                    continue
                try:
                    owner = self._connection.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetConnectionUnixProcessID", "s",
                                                  name)[0]
                    if owner != pid:
                        continue
                    root = self._node(name, ATSPI_ROOT, 0)
                except BusError:
                    continue
                if root.find(role="menu bar"):
                    return root
            if time.monotonic() > deadline:
                raise BusError("the program %d showed no accessible menu bar in %.0f s" % (pid, timeout))
            time.sleep(0.2)

    def read(self, node):
        """The node's subtree read again (what it shows now)."""
        return self._node(node.address[0], node.address[1], 0)

    def _node(self, bus, path, depth):
        c = self._connection
        name = c.call(bus, path, "org.freedesktop.DBus.Properties", "Get", "ss", ACCESSIBLE, "Name")[0]
        role = c.call(bus, path, ACCESSIBLE, "GetRoleName")[0]
        try:
            extents = c.call(bus, path, COMPONENT, "GetExtents", "u", 0)[0]
        except BusError:
            extents = None
        children = []
        # The rows of lists and tables (fonts, shortcuts) are many and
        # never looked up.
        if depth < 40 and role not in _ROWS:
            for child_bus, child_path in c.call(bus, path, ACCESSIBLE, "GetChildren")[0]:
                try:
                    children.append(self._node(child_bus, child_path, depth + 1))
                except BusError:
                    continue
        return Node(role, name, extents, children, (bus, path))

    def close(self):
        """The property goes, then the bus."""
        self._x.set_root_string("AT_SPI_BUS", None)
        if self._connection is not None:
            self._connection.close()
            self._connection = None
        if self._daemon.poll() is None:
            self._daemon.terminate()
            self._daemon.wait()
        for entry in os.listdir(self._folder):
            os.unlink(os.path.join(self._folder, entry))
        os.rmdir(self._folder)
