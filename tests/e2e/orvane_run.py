"""One run of the Orvane executable with its own HOME, watched from outside:
the process, its log, its CPU time and memory, a backtrace of every thread
on demand, and an optional private Xvfb server."""

import os
import secrets
import shutil
import signal
import subprocess
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")


class Failure(Exception):
    pass


def wait_until(condition, timeout, what, every=0.05, alive=None):
    """Polls condition until it is true; raises Failure naming what after
    timeout seconds, or at once when alive() turns false."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if alive is not None and not alive():
            raise Failure("the program ended while waiting for " + what)
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(every)


WELCOME_TITLE = "Welcome to Orvane!"


# The main window's title: the product's name, its version and the project
# ("Orvane - v2.12.8 - gala [*]"). The splash screen, titled with the name
# alone, may still be up when the log says the start-up finished; its window
# goes away soon after, and a round trip sent to it is never answered.
MAIN_TITLE_PREFIX = "Orvane - v"


def main_window_of(x, pid):
    """The program's main window on the first screen, as x.windows_of gives
    it (window, title, geometry, screen), or None while it is not shown."""
    for window in x.windows_of(pid):
        if window[3] == 0 and window[1].startswith(MAIN_TITLE_PREFIX):
            return window
    return None


def wait_for_first_start_note(log, windows, settle, timeout, alive=None):
    """A first start (a fresh HOME) shows its welcome note after start-up,
    and the note has the keyboard while it is up: a click or a key sent
    meanwhile goes to it. Under ORVANE_NO_MODAL_DIALOGS the program answers
    it at once; this returns once it is answered and no longer shown (at
    once on a later start). log() is the run's log, windows() the
    program's viewable windows, settle() a round trip with its GUI thread."""
    if "First Orvane session" not in log():
        return
    wait_until(lambda: "Dialog answered (non-interactive): " + WELCOME_TITLE in log(), timeout,
               "the welcome note to be answered", alive=alive)
    settle()
    wait_until(lambda: not any(w[1] == WELCOME_TITLE for w in windows()), timeout,
               "the welcome note to close", alive=alive)


class OwnDisplay:
    """A private Xvfb server: the real input this run sends must not reach
    the windows of tests running beside it."""

    def __init__(self, screens=("1920x1080x24",)):
        read, write = os.pipe()
        layout = []
        for number, size in enumerate(screens):
            layout += ["-screen", str(number), size]
        self._process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write)] + layout + ["-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                byte = pipe.read(1)
                if not byte:
                    break
                number += byte
        if not number.strip():
            self.close()
            raise Failure("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def close(self):
        if self._process.poll() is None:
            self._process.terminate()
            self._process.wait()


class Home:
    """A fresh user: HOME and the XDG folders, removed at the end."""

    def __init__(self, keep=False):
        # The tests type paths under it: a name of lower-case letters and
        # digits takes no Shift, which a loaded machine was seen to lose
        # between the fake key events (the typed path then named another
        # folder). mkdtemp's names may hold "_".
        while True:
            self.path = os.path.join(tempfile.gettempdir(), "orvane-e2e." + secrets.token_hex(5))
            try:
                os.mkdir(self.path, 0o700)
                break
            except FileExistsError:
                continue
        self._keep = keep
        for sub in ("Documents", ".config", ".local/share", ".cache", "runtime"):
            os.makedirs(os.path.join(self.path, sub), mode=0o700)

    def environment(self, extra):
        env = dict(os.environ)
        env.update({
            "HOME": self.path,
            "XDG_CONFIG_HOME": os.path.join(self.path, ".config"),
            "XDG_DATA_HOME": os.path.join(self.path, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.path, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.path, "runtime"),
            "XDG_DOCUMENTS_DIR": os.path.join(self.path, "Documents"),
        })
        for name in ("ORVANE_TEST_CRASH", "ORVANE_TEST_REFUSE_GRAPHICS"):
            env.pop(name, None)
        env.update(extra)
        return env

    def program_environment(self, display, extra=None):
        """The environment of a scripted run of Orvane on display: nobody
        answers its questions, and it draws with the software rasteriser
        on X unless the caller's environment says otherwise."""
        env = self.environment(dict({
            "DISPLAY": display,
            "ORVANE_NO_MODAL_DIALOGS": "1",
            "LIBGL_ALWAYS_SOFTWARE": os.environ.get("LIBGL_ALWAYS_SOFTWARE", "1"),
            "GALLIUM_DRIVER": os.environ.get("GALLIUM_DRIVER", "llvmpipe"),
            "QT_XCB_GL_INTEGRATION": os.environ.get("QT_XCB_GL_INTEGRATION", "xcb_glx"),
        }, **(extra or {})))
        env.pop("QT_QPA_PLATFORM", None)
        return env

    def file(self, relative):
        return os.path.join(self.path, relative)

    @property
    def log_path(self):
        return self.file("Documents/Orvane/Log/orvane.log")

    def log(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def close(self):
        if not self._keep:
            shutil.rmtree(self.path, ignore_errors=True)


class Program:
    """The running executable: its output goes to a file of the home."""

    def __init__(self, executable, arguments, home, env, cwd=None):
        self.home = home
        self.output_path = home.file("output.txt")
        self._output = open(self.output_path, "wb")
        self.process = subprocess.Popen([executable] + arguments, env=env, stdout=self._output,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, cwd=cwd)
        self.pid = self.process.pid

    def alive(self):
        return self.process.poll() is None

    def wait_for_log(self, text, timeout, since=0):
        """Waits for text in the log past its first `since` characters (the
        sessions before this one)."""
        return wait_until(lambda: text in self.home.log()[since:], timeout, "the log line %r" % text,
                          alive=self.alive)

    def cpu_seconds(self):
        """User and system time of every thread so far."""
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def rss_kib(self):
        with open("/proc/%d/statm" % self.pid) as f:
            return int(f.read().split()[1]) * PAGE_SIZE // 1024

    def anonymous_rss_kib(self):
        """The resident memory that no file on disk backs (the heap, the
        stacks, the driver's buffers, the QML engine's memfd heap): what a
        leak grows. The resident pages of the program's libraries come and
        go with the machine's memory pressure."""
        fields = {}
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                fields[key] = value.split()
        return int(fields["RssAnon"][0]) + int(fields["RssShmem"][0])

    def thread_count(self):
        return len(os.listdir("/proc/%d/task" % self.pid))

    def cpu_use(self, seconds, during=None):
        """Percent of one core used over the next seconds; during(), when
        given, runs in the meantime until it returns or the time is up."""
        start_cpu, start = self.cpu_seconds(), time.monotonic()
        if during is not None:
            during(start + seconds)
        left = start + seconds - time.monotonic()
        if left > 0:
            time.sleep(left)
        return 100.0 * (self.cpu_seconds() - start_cpu) / (time.monotonic() - start)

    def backtrace(self, threads="all"):
        """Every thread's stack (or those of the gdb thread list given),
        through gdb, or why there is none."""
        gdb = shutil.which("gdb")
        if not gdb:
            return "(no gdb: no backtrace)"
        try:
            result = subprocess.run(
                [gdb, "-p", str(self.pid), "-batch", "-nx", "-ex", "set pagination off",
                 "-ex", "thread apply %s bt" % threads],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        except subprocess.TimeoutExpired:
            return "(gdb did not finish in 120 s)"
        text = result.stdout.decode("utf-8", "replace")
        # gdb's own chatter (symbol loading) before the first thread.
        start = text.find("\nThread ")
        return text[start + 1:] if start >= 0 else text

    def gui_stack(self):
        """The GUI (first) thread's stack."""
        return self.backtrace("1")

    def terminate(self, timeout):
        """SIGTERM, then the exit code; None when it did not end in time."""
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()
        self._output.close()

    def output(self):
        if not self._output.closed:
            self._output.flush()
        with open(self.output_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def sanitizer_report(self):
        """The sanitizers' report in the output (a build with
        ORVANE_SANITIZE=address ends with it, and its exit code says only
        that there was one), or an empty text."""
        lines = self.output().splitlines()
        start = next((i for i, line in enumerate(lines) if "Sanitizer: " in line or "runtime error: " in line), None)
        return "" if start is None else "\n".join(lines[start:])
