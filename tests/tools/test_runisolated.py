#!/usr/bin/env python3
"""run-isolated.sh runs a test program with a /dev/shm of its own: it sees
none of the machine's files there, and what it leaves there goes with it;
with --own-network it also has a network of its own (the loopback only).
The program's exit status comes back unchanged, a death by signal too.
Where the system makes no user namespace those tests are skipped. A
program that crashes has its crash dump printed with each frame's
function, file and line, in its output and in the log the test command's
digest of failures reads."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WRAPPER = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                          os.path.join(HERE, "..", "support", "run-isolated.sh"))
# A program that crashes two calls deep (crashingprogram.cpp), and the digest.
CRASHING = sys.argv.pop(1) if len(sys.argv) > 1 else None
DIGEST = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "tools", "failure-digest.sh")
# The failures this test provokes through the wrapper are expected: they
# stay out of the test command's digest of failed tests.
os.environ.pop("ORVANE_FAILURE_DIR", None)


def namespaces_made():
    if not shutil.which("unshare"):
        return False
    made = subprocess.run(["unshare", "--map-root-user", "--mount", "true"], capture_output=True)
    return made.returncode == 0


@unittest.skipUnless(namespaces_made(), "the system makes no user namespace")
class RunIsolated(unittest.TestCase):
    def setUp(self):
        # A file of the machine's /dev/shm, as JACK's registry is one.
        marker = tempfile.NamedTemporaryFile(dir="/dev/shm", prefix="orvane-isolation-", delete=False)
        marker.close()
        self.marker = marker.name
        self.left = self.marker + "-left"

    def tearDown(self):
        for path in (self.marker, self.left):
            if os.path.exists(path):
                os.remove(path)

    def run_wrapped(self, *args):
        return subprocess.run([WRAPPER, *args], capture_output=True, text=True, timeout=120)

    def test_the_program_has_a_dev_shm_of_its_own(self):
        cases = [
            ("plain", []),
            ("with a network of its own", ["--own-network"]),
        ]
        script = f'test ! -e "{self.marker}" || exit 10; touch "{self.left}" || exit 11; test -e "{self.left}"'
        for name, options in cases:
            with self.subTest(name):
                run = self.run_wrapped(*options, "sh", "-c", script)
                self.assertEqual(run.returncode, 0,
                                 "10: the machine's file is seen; 11: /dev/shm cannot be written\n" + run.stdout)
                self.assertTrue(os.path.exists(self.marker))
                self.assertFalse(os.path.exists(self.left), "the program's file outlived it")

    def test_a_network_of_its_own_holds_the_loopback_only(self):
        if not shutil.which("ip"):
            self.skipTest("no ip tool")
        run = self.run_wrapped("--own-network", "ip", "-o", "link")
        self.assertEqual(run.returncode, 0, run.stdout)
        links = [line.split(":")[1].strip() for line in run.stdout.splitlines() if ":" in line]
        self.assertEqual(links, ["lo"])

    def test_the_exit_status_comes_back(self):
        cases = [
            ("success", "exit 0", 0),
            ("a failure", "exit 3", 3),
            ("a bus error", "kill -BUS $$", 128 + 7),
        ]
        for name, script, status in cases:
            with self.subTest(name):
                self.assertEqual(self.run_wrapped("sh", "-c", script).returncode, status)


@unittest.skipUnless(CRASHING, "no crashing program given")
class CrashReports(unittest.TestCase):
    def test_a_crash_prints_its_frames_by_function_file_and_line(self):
        source = os.path.join(HERE, "crashingprogram.cpp")
        with open(source, encoding="utf-8") as f:
            crash_line = next(n for n, line in enumerate(f, 1) if "// the crash" in line)
        with tempfile.TemporaryDirectory() as failures:
            env = dict(os.environ, ORVANE_FAILURE_DIR=failures)
            run = subprocess.run([WRAPPER, CRASHING], env=env, capture_output=True, text=True, timeout=120)
            self.assertEqual(run.returncode, 128 + 11, run.stdout + run.stderr)
            logs = [os.path.join(failures, name) for name in os.listdir(failures)]
            self.assertEqual(len(logs), 1, logs)
            with open(logs[0], encoding="utf-8") as f:
                logged = f.read()
            digest = subprocess.run([DIGEST, failures], capture_output=True, text=True, timeout=60)
        # A build without line tables (the CI's) names the functions only.
        sections = subprocess.run(["readelf", "-S", CRASHING], capture_output=True, text=True, timeout=60).stdout
        if ".debug_line" in sections:
            frames = [
                ("the crashing function at its line",
                 rf"#\d+ .*writeThroughNull\(int\) at \S*crashingprogram\.cpp:{crash_line}\b"),
                ("its caller", r"#\d+ .*crashTwoCallsDeep\(int\) at \S*crashingprogram\.cpp:\d+"),
                ("the program's main", r"#\d+ main at \S*crashingprogram\.cpp:\d+"),
            ]
        else:
            frames = [
                ("the crashing function", r"#\d+ .*writeThroughNull\(int\) at "),
                ("its caller", r"#\d+ .*crashTwoCallsDeep\(int\) at "),
                ("the program's main", r"#\d+ main at "),
            ]
        for where, text in [("output", run.stdout), ("failure log", logged), ("digest", digest.stdout)]:
            for name, frame in frames:
                with self.subTest(where=where, frame=name):
                    self.assertRegex(text, frame)
            with self.subTest(where=where, line="signal"):
                self.assertIn("signal: SIGSEGV (11)", text)
        # The digest names what ran.
        self.assertIn(f"==== {CRASHING}", digest.stdout.splitlines()[0])

    def test_the_dump_of_another_process_or_of_a_passing_run_is_not_printed(self):
        cases = [
            ("a passing run whose child crashed", f'"{CRASHING}"; exit 0', 0),
            ("a failing run whose child crashed", f'"{CRASHING}"; exit 3', 3),
        ]
        for name, script, status in cases:
            with self.subTest(name):
                run = subprocess.run([WRAPPER, "sh", "-c", script], capture_output=True, text=True, timeout=120)
                self.assertEqual(run.returncode, status, run.stdout)
                self.assertNotIn("crash dump", run.stdout)


if __name__ == "__main__":
    unittest.main()
