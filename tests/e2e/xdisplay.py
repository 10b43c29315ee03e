"""A small X11 client over libX11 and libXtst (ctypes): the windows of a
process, real input through the XTEST extension, and the _NET_WM_PING round
trip that only the client's own event loop answers.

Each XDisplay is one connection; use one per thread.
"""

import ctypes
import ctypes.util
import os
import select
import time
import urllib.parse

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_x11.XInitThreads()

Window = ctypes.c_ulong
Atom = ctypes.c_ulong

_CLIENT_MESSAGE = 33
_SELECTION_REQUEST = 30
_SELECTION_NOTIFY = 31
_PROP_MODE_REPLACE = 0
_MAP_NOTIFY = 19
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_IS_VIEWABLE = 2
_ANY_PROPERTY_TYPE = 0
_CURRENT_TIME = 0


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", Window),
        ("message_type", Atom),
        ("format", ctypes.c_int),
        ("l", ctypes.c_long * 5),
    ]


class _Selection(ctypes.Structure):
    # XSelectionRequestEvent; XSelectionEvent is the same without owner.
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("owner", Window),
        ("requestor", Window),
        ("selection", Atom),
        ("target", Atom),
        ("property", Atom),
        ("time", ctypes.c_ulong),
    ]


class _SelectionNotify(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("requestor", Window),
        ("selection", Atom),
        ("target", Atom),
        ("property", Atom),
        ("time", ctypes.c_ulong),
    ]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("request", _Selection),
                ("notify", _SelectionNotify), ("pad", ctypes.c_long * 24)]


class _Attributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", Window),
        ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


def _declare(function, result, *arguments):
    function.restype = result
    function.argtypes = list(arguments)


_P = ctypes.c_void_p
_declare(_x11.XOpenDisplay, _P, ctypes.c_char_p)
_declare(_x11.XCloseDisplay, ctypes.c_int, _P)
_declare(_x11.XDefaultRootWindow, Window, _P)
_declare(_x11.XScreenCount, ctypes.c_int, _P)
_declare(_x11.XRootWindow, Window, _P, ctypes.c_int)
_declare(_x11.XConnectionNumber, ctypes.c_int, _P)
_declare(_x11.XInternAtom, Atom, _P, ctypes.c_char_p, ctypes.c_int)
_declare(_x11.XSelectInput, ctypes.c_int, _P, Window, ctypes.c_long)
_declare(_x11.XSendEvent, ctypes.c_int, _P, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event))
_declare(_x11.XFlush, ctypes.c_int, _P)
_declare(_x11.XSync, ctypes.c_int, _P, ctypes.c_int)
_declare(_x11.XPending, ctypes.c_int, _P)
_declare(_x11.XNextEvent, ctypes.c_int, _P, ctypes.POINTER(_Event))
_declare(_x11.XQueryTree, ctypes.c_int, _P, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
         ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint))
_declare(_x11.XFree, ctypes.c_int, _P)
_declare(_x11.XGetWindowAttributes, ctypes.c_int, _P, Window, ctypes.POINTER(_Attributes))
_declare(_x11.XTranslateCoordinates, ctypes.c_int, _P, Window, Window, ctypes.c_int, ctypes.c_int,
         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window))
_declare(_x11.XGetWindowProperty, ctypes.c_int, _P, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
         Atom, ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p))
_declare(_x11.XStringToKeysym, ctypes.c_ulong, ctypes.c_char_p)
_declare(_x11.XKeysymToKeycode, ctypes.c_ubyte, _P, ctypes.c_ulong)
_declare(_x11.XSetErrorHandler, _P, _P)
_declare(_x11.XCreateSimpleWindow, Window, _P, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
         ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong)
_declare(_x11.XDestroyWindow, ctypes.c_int, _P, Window)
_declare(_x11.XSetSelectionOwner, ctypes.c_int, _P, Atom, Window, ctypes.c_ulong)
_declare(_x11.XChangeProperty, ctypes.c_int, _P, Window, Atom, Atom, ctypes.c_int, ctypes.c_int,
         ctypes.c_char_p, ctypes.c_int)
_declare(_x11.XDeleteProperty, ctypes.c_int, _P, Window, Atom)
_declare(_xtst.XTestFakeMotionEvent, ctypes.c_int, _P, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong)
_declare(_xtst.XTestFakeButtonEvent, ctypes.c_int, _P, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong)
_declare(_xtst.XTestFakeKeyEvent, ctypes.c_int, _P, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong)

# A window that goes away between a listing and a query raises BadWindow; the
# query then fails and the caller skips it, where Xlib's default handler
# would end the process.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, _P, _P)(lambda display, error: 0)
_x11.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, _P))


class Geometry:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def at(self, fx, fy):
        """The screen point at fractions (fx, fy) of the window."""
        return int(self.x + fx * self.width), int(self.y + fy * self.height)

    def __repr__(self):
        return "%dx%d+%d+%d" % (self.width, self.height, self.x, self.y)


class XDisplay:
    def __init__(self, name=None):
        name = name or os.environ.get("DISPLAY", "")
        self._d = _x11.XOpenDisplay(name.encode())
        if not self._d:
            raise RuntimeError("cannot open X display %r" % name)
        self.root = _x11.XDefaultRootWindow(self._d)
        self._atoms = {}

    def close(self):
        if self._d:
            _x11.XCloseDisplay(self._d)
            self._d = None

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = _x11.XInternAtom(self._d, name.encode(), 0)
        return self._atoms[name]

    # Windows

    def _children(self, window):
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not _x11.XQueryTree(self._d, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        result = [children[i] for i in range(count.value)]
        if children:
            _x11.XFree(children)
        return result

    def _property(self, window, name, kind=_ANY_PROPERTY_TYPE):
        actual, fmt = Atom(), ctypes.c_int()
        count, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if _x11.XGetWindowProperty(self._d, window, self.atom(name), 0, 4096, 0, kind,
                                   ctypes.byref(actual), ctypes.byref(fmt), ctypes.byref(count),
                                   ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if fmt.value == 8:
                return ctypes.string_at(data.value, count.value)
            if fmt.value == 32:
                return list((ctypes.c_ulong * count.value).from_address(data.value))
            return None
        finally:
            _x11.XFree(data)

    def pid(self, window):
        value = self._property(window, "_NET_WM_PID")
        return value[0] if value else None

    def title(self, window):
        value = self._property(window, "_NET_WM_NAME") or self._property(window, "WM_NAME")
        return value.decode("utf-8", "replace") if value else ""

    def geometry(self, window):
        """The window's place on the screen, or None when it is not viewable."""
        attributes = _Attributes()
        if not _x11.XGetWindowAttributes(self._d, window, ctypes.byref(attributes)):
            return None
        if attributes.map_state != _IS_VIEWABLE:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        _x11.XTranslateCoordinates(self._d, window, attributes.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                   ctypes.byref(child))
        return Geometry(x.value, y.value, attributes.width, attributes.height)

    def windows_of(self, pid):
        """The viewable top-level windows of a process on every screen:
        [(window, title, geometry, screen)]."""
        found = []
        for screen in range(_x11.XScreenCount(self._d)):
            for window in self._children(_x11.XRootWindow(self._d, screen)):
                if self.pid(window) != pid:
                    continue
                where = self.geometry(window)
                if where is not None:
                    found.append((window, self.title(window), where, screen))
        return found

    def is_tooltip(self, window):
        """Whether the window is a tooltip: one shows over a button the
        pointer rests on, at any time, and is never the menu a click opened."""
        types = self._property(window, "_NET_WM_WINDOW_TYPE") or []
        return self.atom("_NET_WM_WINDOW_TYPE_TOOLTIP") in types

    def popups_of(self, pid, main_window):
        """The process's viewable windows on the first screen other than its
        main window and its tooltips (menus, dialogs): {window: geometry}."""
        return {w[0]: w[2] for w in self.windows_of(pid)
                if w[0] != main_window and w[3] == 0 and not self.is_tooltip(w[0])}

    def set_root_string(self, name, value):
        """Sets a text property of the first screen's root window (None
        deletes it)."""
        if value is None:
            _x11.XDeleteProperty(self._d, self.root, self.atom(name))
        else:
            raw = value.encode()
            _x11.XChangeProperty(self._d, self.root, self.atom(name), self.atom("STRING"), 8, _PROP_MODE_REPLACE,
                                 raw, len(raw))
        _x11.XSync(self._d, 0)

    def close_window(self, window):
        """Asks a window to close as a window manager's close button does:
        WM_DELETE_WINDOW of WM_PROTOCOLS, sent to the window itself."""
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = self.atom("WM_PROTOCOLS")
        event.client.format = 32
        event.client.l[0] = self.atom("WM_DELETE_WINDOW")
        event.client.l[1] = _CURRENT_TIME
        _x11.XSendEvent(self._d, window, 0, 0, ctypes.byref(event))
        _x11.XFlush(self._d)

    # Input (XTEST: the server makes the events, as a device would)

    def move(self, x, y, screen=-1):
        """To (x, y) of a screen, by default the one the pointer is on."""
        _xtst.XTestFakeMotionEvent(self._d, screen, int(x), int(y), _CURRENT_TIME)
        _x11.XFlush(self._d)

    def button(self, pressed, number=1):
        _xtst.XTestFakeButtonEvent(self._d, number, 1 if pressed else 0, _CURRENT_TIME)
        _x11.XFlush(self._d)

    def click(self, x, y, number=1, screen=-1):
        self.move(x, y, screen)
        self.button(True, number)
        self.button(False, number)

    def key(self, combination):
        """Presses then releases a combination such as "ctrl+shift+z" or "Return"."""
        names = combination.split("+")
        codes = []
        for name in names:
            keysym = _x11.XStringToKeysym({"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}
                                          .get(name.lower(), name).encode())
            code = _x11.XKeysymToKeycode(self._d, keysym)
            if not code:
                raise ValueError("no key for %r" % name)
            codes.append(code)
        for code in codes:
            _xtst.XTestFakeKeyEvent(self._d, code, 1, _CURRENT_TIME)
        for code in reversed(codes):
            _xtst.XTestFakeKeyEvent(self._d, code, 0, _CURRENT_TIME)
        _x11.XFlush(self._d)

    def type_text(self, text):
        names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space", ":": "colon"}
        for char in text:
            name = names.get(char, char)
            if char.isupper() or char in "_:":
                name = "shift+" + name
            self.key(name)

    def sync(self):
        _x11.XSync(self._d, 0)


class PingProbe:
    """The _NET_WM_PING round trip: the client's event loop sends the message
    back to the root window, so a reply shows that the thread running that
    loop came back to it. Xvfb alone never answers."""

    def __init__(self, window, name=None, first_serial=0):
        self._x = XDisplay(name)
        self._window = window
        # Every listener on the root window sees every reply: probes that
        # run side by side count in serials of their own.
        self._serial = first_serial
        # The reply goes to the root window for clients that listen to its
        # structure (Qt) or its children's (the protocol's own words).
        _x11.XSelectInput(self._x._d, self._x.root, _STRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_NOTIFY_MASK)
        self._protocols = self._x.atom("WM_PROTOCOLS")
        self._ping = self._x.atom("_NET_WM_PING")
        self._fd = _x11.XConnectionNumber(self._x._d)

    def close(self):
        self._x.close()

    def send(self):
        """Sends one ping; returns its serial."""
        self._serial += 1
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = self._window
        event.client.message_type = self._protocols
        event.client.format = 32
        event.client.l[0] = self._ping
        event.client.l[1] = self._serial
        event.client.l[2] = self._window
        _x11.XSendEvent(self._x._d, self._window, 0, 0, ctypes.byref(event))
        _x11.XFlush(self._x._d)
        return self._serial

    def round_trip(self, timeout):
        """True when the loop answered a new ping within timeout seconds."""
        return self.wait(self.send(), timeout)

    def wait(self, serial, timeout):
        """True once the reply to ping serial has come, False after timeout seconds."""
        deadline = time.monotonic() + timeout
        event = _Event()
        while True:
            while _x11.XPending(self._x._d):
                _x11.XNextEvent(self._x._d, ctypes.byref(event))
                if (event.type == _CLIENT_MESSAGE and event.client.message_type == self._protocols
                        and event.client.l[0] == self._ping and event.client.l[1] == serial):
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self._fd], [], [], left)


class FileDrop:
    """Drops a file on the window under a point as a file manager does: the
    XDND protocol, version 5, with the file's URI as text/uri-list."""

    def __init__(self, name=None):
        self._x = XDisplay(name)
        self._d = self._x._d
        self._window = _x11.XCreateSimpleWindow(self._d, self._x.root, 0, 0, 1, 1, 0, 0, 0)
        self._fd = _x11.XConnectionNumber(self._d)

    def close(self):
        _x11.XDestroyWindow(self._d, self._window)
        self._x.close()

    def _send(self, target, message, *values):
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = target
        event.client.message_type = self._x.atom(message)
        event.client.format = 32
        event.client.l[0] = self._window
        for i, value in enumerate(values):
            event.client.l[i + 1] = value
        _x11.XSendEvent(self._d, target, 0, 0, ctypes.byref(event))
        _x11.XFlush(self._d)

    def _answer(self, request, data):
        """Hands the URI list to the target that asks for the selection."""
        uri_list = self._x.atom("text/uri-list")
        reply = _Event()
        reply.notify.type = _SELECTION_NOTIFY
        reply.notify.requestor = request.requestor
        reply.notify.selection = request.selection
        reply.notify.target = request.target
        reply.notify.time = request.time
        if request.target == uri_list and request.property:
            _x11.XChangeProperty(self._d, request.requestor, request.property, uri_list, 8, _PROP_MODE_REPLACE,
                                 data, len(data))
            reply.notify.property = request.property
        else:
            reply.notify.property = 0
        _x11.XSendEvent(self._d, request.requestor, 0, 0, ctypes.byref(reply))
        _x11.XFlush(self._d)

    def _wait(self, message, deadline, data):
        """The next XDND message of that name to this window, or None at the
        deadline; selection requests are answered meanwhile."""
        atom = self._x.atom(message)
        event = _Event()
        while True:
            while _x11.XPending(self._d):
                _x11.XNextEvent(self._d, ctypes.byref(event))
                if event.type == _SELECTION_REQUEST:
                    self._answer(event.request, data)
                elif event.type == _CLIENT_MESSAGE and event.client.message_type == atom:
                    return list(event.client.l)
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self._fd], [], [], left)

    def drop(self, path, x, y, target, timeout=10.0):
        """Drops path at screen point (x, y) of top-level window target;
        True when the target took it."""
        data = ("file://" + urllib.parse.quote(os.path.abspath(path)) + "\r\n").encode()
        deadline = time.monotonic() + timeout
        _x11.XSetSelectionOwner(self._d, self._x.atom("XdndSelection"), self._window, _CURRENT_TIME)
        self._send(target, "XdndEnter", 5 << 24, self._x.atom("text/uri-list"), 0, 0)
        self._send(target, "XdndPosition", 0, (x << 16) | y, _CURRENT_TIME, self._x.atom("XdndActionCopy"))
        status = self._wait("XdndStatus", deadline, data)
        if status is None or not status[1] & 1:
            self._send(target, "XdndLeave", 0)
            return False
        self._send(target, "XdndDrop", 0, _CURRENT_TIME)
        finished = self._wait("XdndFinished", deadline, data)
        return finished is not None and bool(finished[1] & 1)
