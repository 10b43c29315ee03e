#!/usr/bin/env python3
"""The file length checker on a tiny tree: source files (C++, Python, QML)
at the limit pass; one line over is reported with its count, in every source
folder of the tree (app, src, Quill, netsync, tests, bench, tools); files of
other folders and files that are not sources are not counted."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "check-file-lengths.py")


class CheckFileLengths(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def write(self, path, lines):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("".join(f"int line{i};\n" for i in range(lines)))

    def run_checker(self):
        return subprocess.run([sys.executable, CHECKER, self.root, "--max", "10"],
                              capture_output=True, text=True)

    def test_cases(self):
        # (files written, lines reported); each case in a fresh tree.
        cases = [
            ({"app/a.cpp": 10, "src/core/b.h": 10}, []),
            ({"app/a.cpp": 11, "src/core/b.h": 10}, ["app/a.cpp: 11 lines, over 10"]),
            ({"src/core/deep/c.h": 12, "app/x/d.cpp": 30},
             ["app/x/d.cpp: 30 lines, over 10", "src/core/deep/c.h: 12 lines, over 10"]),
            ({"tests/t.cpp": 10, "bench/b.h": 10, "Quill/q.cpp": 10, "netsync/n.cpp": 10}, []),
            ({"tests/app/t.cpp": 11, "bench/b.h": 12, "Quill/q.cpp": 10, "netsync/n.h": 13},
             ["netsync/n.h: 13 lines, over 10", "tests/app/t.cpp: 11 lines, over 10", "bench/b.h: 12 lines, over 10"]),
            ({"tests/e2e/run.py": 11, "app/qml/A.qml": 12, "tools/t.py": 10},
             ["app/qml/A.qml: 12 lines, over 10", "tests/e2e/run.py: 11 lines, over 10"]),
            ({"app/notes.txt": 50, "tests/e2e/run.md": 50, "docs/a.cpp": 50, "docs/b.py": 50}, []),
        ]
        for files, reported in cases:
            with self.subTest(files=files):
                self.tearDown()
                self.setUp()
                for path, lines in files.items():
                    self.write(path, lines)
                result = self.run_checker()
                self.assertEqual(result.stdout.splitlines(), reported)
                self.assertEqual(result.returncode, 1 if reported else 0)

    def test_missing_root_is_a_clear_message(self):
        result = subprocess.run([sys.executable, CHECKER, os.path.join(self.root, "none")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no such folder", result.stderr)


if __name__ == "__main__":
    unittest.main()
