#!/usr/bin/env python3
"""A keyed network session on a real network, and someone on that network
who has not its key. Computers A and B run the program's session, M is the
outsider; each lives in a network namespace of its own, joined to one
bridge by a veth pair (10.67.0.1, .2 and .3/24).

Without its key a session on that network stays off. With it, M records
what A broadcasts and replays it, forges A's calls (without a sender,
without a code, with a wrong key), claims the lead, sends a leave of A and
then more registrations than a session lists: A and B refuse each datagram
(each counts it), run only their own calls, keep each other in their lists
and still hear each other. Given the key, M's leave of A is refused by the
session (a computer speaks only for itself) and its flood fills the lists
up to their limit around A and B, never in their place; a call M sends
after its flood runs on both, so that none of the flood is still on its
way when B starts again. Last, B restarts, so that it has seen none of
A's earlier counters, and M replays A's call once it is older than the
keyed window: B refuses it too.

The network is this run's alone: the script runs itself again in a network
namespace of its own (as root, or as root of a new user namespace), which
holds the bridge, and starts each computer in a namespace of its own. Every
namespace and interface ends with the processes in it, however the run
ends; nothing is made outside.

    sessionhosts.py --host build/tests/t_e2e_sessionhost

Exits with 77 (CTest reads it as skipped) when this machine lets no network
namespace be made.
"""

import argparse
import os
import secrets
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orvane_run import Failure  # noqa: E402

SKIPPED = 77
INSIDE = "ORVANE_SESSIONHOSTS_NETWORK"
PORT = 8012
NET = "10.67.0."
BROADCAST = NET + "255"
CALL = "/setEditedSequence"
REGISTER = "/registerComputerInSession"
# The longest wait for one event.
EVENT_TIMEOUT = 20.0
# What M's keyed call after its flood carries.
AFTER_FLOOD = 100
# A user's PATH may leave out where ip lives.
TOOL_PATH = os.environ.get("PATH", os.defpath) + os.pathsep + "/usr/sbin" + os.pathsep + "/sbin"


_printing = threading.Lock()


def say(text):
    """One line of the run's log, whole, whichever thread writes it."""
    with _printing:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


class Host:
    """One computer: a sessionhost process in a network namespace of its
    own, its lines read as they come."""

    def __init__(self, name, program, role):
        self.name = name
        self.lines = []
        self.ended = False
        self._condition = threading.Condition()
        self.process = subprocess.Popen(
            ["unshare", "-n", "--", program, role], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, text=True, bufsize=1)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def started(self):
        window, limit = self.wait(lambda: self.last("ready"), "its start").split()
        self.window = float(window)
        self.limit = int(limit)

    def _read(self):
        for line in self.process.stdout:
            line = line.rstrip("\n")
            # A full list is long: its size says enough.
            shown = "list (%d computers)" % len(line.split()[1:]) if line.startswith("list ") else line
            say("[%s] %s" % (self.name, shown))
            with self._condition:
                self.lines.append(line)
                self._condition.notify_all()
        with self._condition:
            self.ended = True
            self._condition.notify_all()

    def tell(self, line):
        say("[%s] < %s" % (self.name, line))
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait(self, condition, what, timeout=EVENT_TIMEOUT):
        """condition()'s value once it is true; what names it when it stays
        false (a text, or a function giving one)."""
        deadline = time.monotonic() + timeout
        with self._condition:
            while True:
                value = condition()
                if value:
                    return value
                remaining = deadline - time.monotonic()
                if self.ended or remaining <= 0:
                    text = what() if callable(what) else what
                    raise Failure("%s: %s while waiting for %s" % (
                        self.name, "the program ended" if self.ended else "timed out after %.0f s" % timeout, text))
                self._condition.wait(remaining)

    def events(self, word):
        return [line[len(word) + 1:] for line in list(self.lines) if line.split(" ", 1)[0] == word]

    def last(self, word):
        found = self.events(word)
        return found[-1] if found else None

    def count(self, line):
        return list(self.lines).count(line)

    def logged(self, *parts):
        return any(all(p in line for p in parts) for line in self.events("log"))

    # A member's state, from its events.
    @property
    def listed(self):
        listed = self.last("list")
        return listed.split() if listed else []

    @property
    def dropped(self):
        return int(self.last("dropped") or 0)

    @property
    def ran(self):
        return [int(n) for n in self.events("ran")]

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        self._reader.join(5)


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise Failure("%s failed: %s" % (" ".join(command), result.stdout.strip()))
    return result.stdout


def tool(name):
    return shutil.which(name, path=TOOL_PATH) or name


def ip(*arguments, pid=None):
    return run(([tool("nsenter"), "-t", str(pid), "-n"] if pid else []) + [tool("ip")] + list(arguments))


def wait_for_link(pid, device):
    """Until the device is up at both ends (and so, on the bridge, forwards)."""
    deadline = time.monotonic() + EVENT_TIMEOUT
    while "LOWER_UP" not in ip("-o", "link", "show", device, pid=pid):
        if time.monotonic() > deadline:
            raise Failure("%s never came up: %s" % (device, ip("-o", "link", "show", device, pid=pid).strip()))
        time.sleep(0.02)


def plug(host, number):
    """A veth pair from the bridge to the host's namespace, where it is
    eth0 with the address NET + number."""
    pid = host.process.pid
    here = "v" + host.name
    ip("link", "add", here, "type", "veth", "peer", "name", "eth0", "netns", str(pid))
    ip("link", "set", here, "master", "br0", "up")
    ip("link", "set", "lo", "up", pid=pid)
    ip("addr", "add", "%s%d/24" % (NET, number), "broadcast", BROADCAST, "dev", "eth0", pid=pid)
    ip("link", "set", "eth0", "up", pid=pid)
    wait_for_link(pid, "eth0")
    wait_for_link(None, here)


class Network:
    def __init__(self):
        self.hosts = []

    def start(self, program):
        ip("link", "set", "lo", "up")
        ip("link", "add", "br0", "type", "bridge")
        ip("link", "set", "br0", "up")
        self.a = self._host("A", program, "member", 1)
        self.b = self._host("B", program, "member", 2)
        self.m = self._host("M", program, "outsider", 3)

    def _host(self, name, program, role, number):
        host = Host(name, program, role)
        self.hosts.append(host)
        host.started()
        plug(host, number)
        return host

    def close(self):
        for host in self.hosts:
            host.close()


def refused(net, what, commands):
    """M sends; A and B each count every datagram as refused."""
    a, b, m = net.a, net.b, net.m
    before = {h: h.dropped for h in (a, b)}
    sent = m.count("sent")
    for command in commands:
        m.tell(command)
    m.wait(lambda: m.count("sent") == sent + len(commands), "%s to leave" % what)
    for h in (a, b):
        h.wait(lambda h=h: h.dropped >= before[h] + len(commands),
               lambda h=h: "%s to be refused: %d of %d datagrams were" % (what, h.dropped - before[h], len(commands)))
    say("sessionhosts: %s: refused by A and B" % what)


def expect(condition, text):
    if not condition:
        raise Failure(text)


def hear_each_other(net, first):
    """A call of A runs on both, then one of B; returns after both ran."""
    a, b = net.a, net.b
    for caller, n in ((a, first), (b, first + 1)):
        caller.tell("call %d" % n)
        for h in (a, b):
            h.wait(lambda h=h, n=n: n in h.ran, "call %d of %s" % (n, caller.name))


def scenario(program):
    net = Network()
    try:
        net.start(program)
        a, b, m = net.a, net.b, net.m
        # The short code a user types on each computer, and a guess of it.
        key = secrets.token_hex(4)
        nokey, wrong, good = "nokey", "key=" + key[::-1] + "0", "key=" + key
        m.tell("listen %s %d" % (BROADCAST, PORT))
        m.wait(lambda: m.last("listening") is not None, "M to listen")

        # A session on this network without its key stays off.
        a.tell("join %s1" % NET)
        a.wait(lambda: a.count("needs-key") == 1 and a.logged("needs its session key"), "the key to be asked for")
        expect(a.count("on") == 0, "A switched on without a key")

        a.tell("join %s1 %s" % (NET, key))
        a.wait(lambda: a.count("on") == 1, "A to switch on")
        b.tell("join %s2 %s" % (NET, key))
        b.wait(lambda: b.count("on") == 1, "B to switch on")
        ida, idb = a.last("id"), b.last("id")
        both = sorted([ida, idb])
        for h in (a, b):
            h.wait(lambda h=h: h.listed == both, "A and B in the list of %s" % h.name)

        # M records A's call.
        a.tell("call 1")
        for h in (a, b):
            h.wait(lambda h=h: h.ran == [1], "A's call 1")
        heard = m.wait(lambda: [e.split() for e in m.events("heard")
                                if e.split()[1] == CALL and e.split()[3] == NET + "1"], "A's call on the network")
        index, micros = heard[0][0], int(heard[0][2])
        replay = "replay " + index

        # More than a session lists, as many as once took the place of A.
        flood = a.limit + 6
        attacks = [
            ("A's call 1 replayed", [replay, replay]),
            ("a call without a sender", ["send plain - %s u32=666" % CALL]),
            ("a call in A's name without the key", ["send nokey %s %s u32=667" % (ida, CALL)]),
            ("a call in A's name with a wrong key", ["send %s %s %s u32=668" % (wrong, ida, CALL)]),
            ("M's claim to lead", ["send %s M /markComputerAsLeader id=M" % f for f in (nokey, wrong)]),
            ("A's claim to lead in its name", ["send %s %s /markComputerAsLeader id=%s" % (wrong, ida, ida)]),
            ("a leave of A", ["send %s %s %s id=%s bool=0" % (f, ida, REGISTER, ida) for f in (nokey, wrong)]),
            ("%d registrations" % flood,
             ["send %s flood-%d %s id=flood-%d bool=1" % ((nokey, wrong)[i % 2], i, REGISTER, i)
              for i in range(flood)]),
        ]
        for what, commands in attacks:
            refused(net, what, commands)
        for h in (a, b):
            expect(h.listed == both, "%s lists %s after the outsider's attacks" % (h.name, h.listed))
            expect(h.ran == [1], "%s ran %s" % (h.name, h.ran))
        hear_each_other(net, 2)

        # Given the key, M still speaks for itself alone, and its flood
        # fills the lists around A and B.
        sent = m.count("sent")
        m.tell("send %s M %s id=%s bool=0" % (good, REGISTER, ida))
        for h in (a, b):
            h.wait(lambda h=h: h.logged("tried to register", ida), "M's leave of A refused by %s" % h.name)
        for i in range(flood):
            m.tell("send %s keyed-%d %s id=keyed-%d bool=1" % (good, i, REGISTER, i))
        # The lists are full before the flood's last registrations arrive;
        # those must not reach B once it starts again below, where its list
        # has room for them. A call M sends after the flood has left M and
        # run on both once the flood is heard.
        m.tell("send %s M %s u32=%d" % (good, CALL, AFTER_FLOOD))
        m.wait(lambda: m.count("sent") == sent + 1 + flood + 1, "M's flood to leave")
        for h in (a, b):
            h.wait(lambda h=h: AFTER_FLOOD in h.ran, "M's call after its flood on %s" % h.name)
            h.wait(lambda h=h: len(h.listed) == h.limit and h.logged("already has %d computers" % h.limit),
                   lambda h=h: "the list of %s to fill up (%d listed)" % (h.name, len(h.listed)))
            expect(ida in h.listed and idb in h.listed, "%s lost A or B to the flood" % h.name)
        hear_each_other(net, 4)
        expect(ida not in b.events("removed"), "B lost A from its list")
        expect(idb not in a.events("removed"), "A lost B from its list")

        # B starts again: it has seen no counter of A's. A's call 1, once
        # older than the keyed window, is refused all the same.
        b.tell("join %s2 %s" % (NET, key))
        b.wait(lambda: b.count("on") == 2, "B to switch on again")
        b.wait(lambda: b.listed == both, "A and B in the list of B again")
        older = micros / 1e6 + b.window + 0.5 - time.time()
        if older > 0:
            time.sleep(older)
        refused(net, "A's call 1 replayed %.0f s later" % (time.time() - micros / 1e6), [replay])
        hear_each_other(net, 6)
        expect(b.ran.count(1) == 1 and a.ran.count(1) == 1, "A's call 1 ran again: A %s, B %s" % (a.ran, b.ran))
        expect(ida not in b.events("removed"), "B lost A from its list")
        say("sessionhosts: every attack refused; A and B heard each other throughout")
    finally:
        net.close()


def namespace_command():
    """The prefix that runs a command in a network namespace of its own, or
    None and why none can be made."""
    reasons = []
    for prefix in (["unshare", "-n"], ["unshare", "-r", "-n"]):
        try:
            result = subprocess.run(prefix + ["true"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        except OSError as error:
            return None, str(error)
        if result.returncode == 0:
            return prefix, None
        reasons.append("%s: %s" % (" ".join(prefix), result.stdout.strip()))
    return None, "; ".join(reasons)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", required=True, help="the sessionhost program")
    options = parser.parse_args()
    if os.environ.get(INSIDE) != "1":
        prefix, reason = namespace_command()
        if prefix is None:
            print("sessionhosts: SKIPPED: this machine lets no network namespace be made (%s)" % reason, flush=True)
            return SKIPPED
        for name in ("ip", "nsenter"):
            if not shutil.which(name, path=TOOL_PATH):
                print("sessionhosts: FAILED: %s is not installed (iproute2, util-linux)" % name, flush=True)
                return 1
        # unshare takes this process's place, and the copy inside ends with
        # it, whatever ends it.
        sys.stdout.flush()
        os.execvpe("unshare", prefix + ["--fork", "--kill-child", sys.executable, os.path.abspath(__file__)]
                   + sys.argv[1:], dict(os.environ, **{INSIDE: "1"}))
    # A stop from outside still ends every computer.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    try:
        scenario(os.path.abspath(options.host))
    except Failure as failure:
        say("sessionhosts: FAILED: %s" % failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
