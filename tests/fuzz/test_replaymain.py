#!/usr/bin/env python3
"""The fuzz replay driver fails the test it runs in when a harness crashes or
refuses an input, on a corpus file and on an input it made, and names it; a
made input that crashed is written to a file that crashes again when
replayed; the same seed makes the same inputs; a harness that takes every
input passes. Run through the test wrapper, as the fuzz tests are, the
failure reaches CTest as a non-zero exit.

    test_replaymain.py <replaycheck harness> <run-isolated.sh>
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

HARNESS = sys.argv.pop(1)
WRAPPER = sys.argv.pop(1)
# The failures this test provokes through the wrapper are expected: they
# stay out of the test command's digest of failed tests.
os.environ.pop("ORVANE_FAILURE_DIR", None)


class ReplayMain(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.corpus = os.path.join(self.root, "corpus")
        os.mkdir(self.corpus)

    def tearDown(self):
        self.dir.cleanup()

    def seed_file(self, name, data):
        path = os.path.join(self.corpus, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def run_harness(self, *args, short_inputs_crash=False, wrapped=False):
        env = dict(os.environ)
        env.pop("REPLAYCHECK_SHORT_INPUTS_CRASH", None)
        if short_inputs_crash:
            env["REPLAYCHECK_SHORT_INPUTS_CRASH"] = "1"
        command = ([WRAPPER] if wrapped else []) + [HARNESS] + list(args)
        return subprocess.run(command, cwd=self.root, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=120)

    def test_a_corpus_file_that_crashes_or_is_refused_fails_the_run_and_is_named(self):
        cases = [
            ("b-crash", b"CRASH here", "fuzz replay: crashed on %s"),
            ("b-refused", b"FAIL here", "fuzz replay: %s returned 1"),
        ]
        for name, data, message in cases:
            with self.subTest(name):
                folder = os.path.join(self.root, name)
                os.mkdir(folder)
                with open(os.path.join(folder, "a-fine"), "wb") as f:
                    f.write(b"harmless input")
                path = os.path.join(folder, name)
                with open(path, "wb") as f:
                    f.write(data)
                for wrapped in (False, True):
                    result = self.run_harness(folder, wrapped=wrapped)
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    self.assertIn(message % path, result.stdout)
                if name == "b-crash":
                    # The crash ends the process by its signal, as an
                    # unhandled one would.
                    self.assertLess(self.run_harness(folder).returncode, 0)

    def test_a_made_input_that_crashes_fails_the_run_and_replays_from_its_file(self):
        self.seed_file("only", b"a longer harmless input")
        first = self.run_harness(self.corpus, "--mutate-seconds=60", "--seed=7", short_inputs_crash=True)
        self.assertLess(first.returncode, 0, first.stdout)
        found = re.search(r"crashed on made input (\d+) of seed 7 \(written to (fuzz-crash-7-\d+)\)", first.stdout)
        self.assertIsNotNone(found, first.stdout)
        written = os.path.join(self.root, found.group(2))
        with open(written, "rb") as f:
            self.assertLess(len(f.read()), 3)
        again = self.run_harness(written, short_inputs_crash=True)
        self.assertLess(again.returncode, 0, again.stdout)
        self.assertIn("crashed on " + written, again.stdout)
        # The same seed makes the same inputs: the same one crashes.
        os.remove(written)
        second = self.run_harness(self.corpus, "--mutate-seconds=60", "--seed=7", short_inputs_crash=True)
        self.assertIn(found.group(0), second.stdout)
        wrapped = self.run_harness(self.corpus, "--mutate-seconds=60", "--seed=7", short_inputs_crash=True,
                                   wrapped=True)
        self.assertNotEqual(wrapped.returncode, 0, wrapped.stdout)

    def test_a_harness_that_takes_every_input_passes(self):
        self.seed_file("one", b"harmless input")
        self.seed_file("two", b"")
        result = self.run_harness(self.corpus, "--mutate-seconds=0.5", "--seed=3")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("fuzz replay: 2 inputs, 0 failed", result.stdout)
        made = re.search(r"fuzz replay: (\d+) made inputs in 0 s \(seed 3\), none failed", result.stdout)
        self.assertIsNotNone(made, result.stdout)
        self.assertGreater(int(made.group(1)), 0)
        self.assertEqual([n for n in os.listdir(self.root) if n.startswith("fuzz-crash-")], [])

    def test_nothing_to_replay_is_an_error(self):
        for args in ([os.path.join(self.root, "nowhere")], [self.corpus]):
            with self.subTest(args=args):
                result = self.run_harness(*args)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertIn("fuzz replay: ", result.stdout)


if __name__ == "__main__":
    unittest.main()
