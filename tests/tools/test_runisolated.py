#!/usr/bin/env python3
"""run-isolated.sh runs a test program with a /dev/shm of its own: it sees
none of the machine's files there, and what it leaves there goes with it;
with --own-network it also has a network of its own (the loopback only).
The program's exit status comes back unchanged, a death by signal too.
Where the system makes no user namespace the tests are skipped."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WRAPPER = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                          os.path.join(HERE, "..", "support", "run-isolated.sh"))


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


if __name__ == "__main__":
    unittest.main()
