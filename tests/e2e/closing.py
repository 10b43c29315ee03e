#!/usr/bin/env python3
"""The end of a run on the real executable, once by SIGTERM and once by the
main window's close (WM_DELETE_WINDOW, nothing to save, no question asked):
the process ends within a bound, and what the run did outside itself is
over by then. A Link peer of another process, in the session the program
joined (through its OSC command), sees it leave at once, well before
Link's own time-out would drop it; the OSC port it listened on takes
another socket; the clean end is in the settings file, written whole (no
lock or temporary file beside it); its recovery slot is gone; the log ends
with the exit line; its temporary folder holds nothing.

    closing.py --orvane build/Orvane --link-peer build/tests/t_e2e_linkpeer [--own-display]

Run it in a network of its own (run-isolated.sh --own-network): any other
Link program on the machine would be one more peer.
"""

import argparse
import errno
import os
import random
import socket
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orvane_run import Failure, Home, OwnDisplay, wait_until  # noqa: E402
from saveload import START_TIMEOUT, Run  # noqa: E402

# From the request to the end of the process.
END_TIMEOUT = 10.0
# A peer that leaves without a word is dropped by the others once its last
# announcement is 5 s old; told, they drop it at once.
LEAVE_SEEN_WITHIN = 2.0
EVENT_TIMEOUT = 30.0


def free_udp_port():
    """A port the program takes for its OSC input (7000 to 10000) that no
    socket holds now."""
    for port in random.sample(range(7001, 10000), 200):
        if not port_taken(port):
            return port
    raise Failure("no free UDP port between 7001 and 9999")


def port_taken(port):
    """Whether a socket without address sharing cannot bind the port: the
    program's OSC input holds it."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            probe.bind(("127.0.0.1", port))
        except OSError as error:
            if error.errno == errno.EADDRINUSE:
                return True
            raise
    return False


def osc_message(address, value):
    def padded(raw):
        raw += b"\0"
        return raw + b"\0" * (-len(raw) % 4)
    return padded(address.encode()) + padded(b",f") + struct.pack(">f", value)


class LinkPeer:
    """The peer program: its "peers <n>" lines, with the time each came."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lines = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in self.process.stdout:
            self.lines.append((time.monotonic(), raw.decode().strip()))

    def peers_at(self, count, after=0.0):
        """The time the peer first counted count others after `after`."""
        return next((when for when, line in self.lines if when >= after and line == "peers %d" % count), None)

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class ClosingHome(Home):
    """A fresh user whose program asks nothing at its close, listens for OSC
    on port, and keeps its temporary files in a folder of its own."""

    def __init__(self, port):
        super().__init__()
        self.tmp = self.file("tmp")
        os.makedirs(self.tmp)
        os.makedirs(self.file(".config/Norvik"))
        with open(self.settings_path, "w") as f:
            f.write("[General]\naskConfirmationBeforeQuitting=false\n\n"
                    "[osc]\nenabled=true\ninputPort=%d\nlistenAddress=127.0.0.1\n" % port)

    @property
    def settings_path(self):
        return self.file(".config/Norvik/Orvane.conf")

    def program_environment(self, display, extra=None):
        return super().program_environment(display, dict({"TMPDIR": self.tmp}, **(extra or {})))

    def recovery_slots(self):
        root = self.file("Documents/Orvane/Recovery")
        return sorted(os.listdir(root)) if os.path.isdir(root) else []


def end_by_signal(run):
    run.app.process.terminate()


def end_by_close(run):
    run.x.close_window(run.window)


CASES = [
    ("SIGTERM", end_by_signal),
    ("the window's close", end_by_close),
]


def check_end(name, end, orvane, peer_program, display):
    port = free_udp_port()
    home = ClosingHome(port)
    peer = LinkPeer(peer_program)
    run = Run(orvane, display, home)
    try:
        wait_until(lambda: peer.lines, EVENT_TIMEOUT, "the Link peer to start")
        run.start()
        wait_until(lambda: port_taken(port), START_TIMEOUT, "the OSC input on port %d" % port, alive=run.app.alive)
        slots = home.recovery_slots()
        if len(slots) != 1:
            raise Failure("one recovery slot was to be held by the run, not %r" % slots)
        # The program joins the Link session.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            sender.sendto(osc_message("/abletonlink/toggle", 1.0), ("127.0.0.1", port))
        wait_until(lambda: peer.peers_at(1) is not None, EVENT_TIMEOUT, "the program in the Link session",
                   alive=run.app.alive)

        run.settler.close()
        # The wait blocks in waitpid (Popen.wait with a time-out polls, in
        # steps of up to 50 ms); the timer ends a program past its bound.
        timer = threading.Timer(END_TIMEOUT, run.app.process.kill)
        timer.start()
        asked = time.monotonic()
        end(run)
        code = run.app.process.wait()
        ended = time.monotonic()
        if not timer.is_alive():
            raise Failure("%s: the program did not end within %.0f s" % (name, END_TIMEOUT))
        timer.cancel()
        if code != 0:
            raise Failure("%s: exit code %s\n%s" % (name, code, run.app.sanitizer_report()))

        def left():
            return peer.peers_at(0, after=asked)
        try:
            wait_until(left, LEAVE_SEEN_WITHIN, "the Link peer to see the program leave")
        except Failure:
            raise Failure("%s: the Link peer still counted the program %.1f s after its end"
                          % (name, LEAVE_SEEN_WITHIN))
        if port_taken(port):
            raise Failure("%s: the OSC port %d is still taken after the end" % (name, port))
        with open(home.settings_path, encoding="utf-8", errors="replace") as f:
            settings = f.read()
        if "lastSessionInfo=1" not in settings.splitlines():
            raise Failure("%s: the settings file holds no clean end:\n%s" % (name, settings))
        beside = sorted(n for n in os.listdir(os.path.dirname(home.settings_path)) if n != "Orvane.conf")
        if beside:
            raise Failure("%s: left beside the settings file: %r" % (name, beside))
        if home.recovery_slots():
            raise Failure("%s: recovery slots left: %r" % (name, home.recovery_slots()))
        lines = home.log().rstrip("\n").splitlines()
        if not lines or not lines[-1].endswith("Exit success ! :)"):
            raise Failure("%s: the log does not end with the exit line: %r" % (name, lines[-3:]))
        if os.listdir(home.tmp):
            raise Failure("%s: left in the temporary folder: %r" % (name, sorted(os.listdir(home.tmp))))
        print("%s: ended %.0f ms after the request, the peer told %.0f ms after it"
              % (name, 1000 * (ended - asked), 1000 * (left() - asked)), flush=True)
    except Failure:
        if run.app is not None:
            print("\n".join(home.log().splitlines()[-30:]), flush=True)
        raise
    finally:
        if run.app is not None:
            run.app.kill()
        peer.close()
        home.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--orvane", required=True)
    parser.add_argument("--link-peer", required=True)
    parser.add_argument("--own-display", action="store_true")
    args = parser.parse_args()
    display = OwnDisplay() if args.own_display else None
    name = display.name if display else os.environ.get("DISPLAY", "")
    try:
        if not name:
            raise Failure("no X display: give --own-display or set DISPLAY")
        for case, end in CASES:
            check_end(case, end, args.orvane, args.link_peer, name)
        print("PASS")
        return 0
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        return 1
    finally:
        if display:
            display.close()


if __name__ == "__main__":
    sys.exit(main())
