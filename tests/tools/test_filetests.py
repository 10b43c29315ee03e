#!/usr/bin/env python3
"""The per-test CTest entries of filetests.cmake, written from a fake test
program whose listing depends on the file run-isolated.sh names: each file
gets its own tests only, under <name>/<Suite>.<Test>, with its --file and
--gtest_filter, disabled tests marked, and a program that is missing or a
listing that fails or is empty gives one failing entry. CTest itself reads
the written files, so quoting faults show as wrong names or arguments."""

import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                         os.path.join(HERE, "..", "support", "filetests.cmake"))
CMAKE = sys.argv.pop(1) if len(sys.argv) > 1 else "cmake"
CTEST = sys.argv.pop(1) if len(sys.argv) > 1 else "ctest"
WRAPPER = os.path.join(os.path.dirname(SCRIPT), "run-isolated.sh")
# The failures this test provokes through the wrapper are expected: they
# stay out of the test command's digest of failed tests.
os.environ.pop("ORVANE_FAILURE_DIR", None)

# What the fake program lists for each file, as GoogleTest prints it. Alpha
# has a suite instantiated twice under one name (its tests come twice) and
# a program message sharing the stream.
LISTINGS = {
    "tools/test_alpha.cpp": """\
        QStandardPaths: a program message. Not.
        Alpha.
          First
          DISABLED_Second
        Values/AlphaParam.
          Case/0  # GetParam() = 4
          Case/1  # GetParam() = "a;b]=] [x #"
          DISABLED_Off/0  # GetParam() = 1
        Typed/0.  # TypeParam = std::map<int, int>
          Works
        DISABLED_Later.
          Any
        Wide/DISABLED_Slow.
          Run/0  # GetParam() = 2
        Values/AlphaParam.
          Case/0  # GetParam() = 4
          Case/1  # GetParam() = "a;b]=] [x #"
        """,
    "odd dir/test_b [e]ta.cpp": """\
        Beta.
          One
        """,
    "tools/test_gamma.cpp": """\
        Gamma.
          Shown
        """,
    "tools/test_empty.cpp": "",
}

FAKE_PROGRAM = """\
#!{python}
import os, sys
LISTINGS = {listings!r}
file = os.environ.get("ORVANE_TEST_FILE")
if "--gtest_list_tests" in sys.argv:
    if file == "tools/test_broken.cpp":
        print("the listing broke", file=sys.stderr)
        sys.exit(3)
    # Without a file the whole program's tests come out.
    print("".join(LISTINGS.values()) if file is None else LISTINGS[file], end="")
    sys.exit(0)
# A test runs only from its own file, named by the filter.
test = next(a for a in sys.argv if a.startswith("--gtest_filter=")).split("=", 1)[1]
suite = None
for line in LISTINGS.get(file, "").splitlines():
    if not line.startswith(" ") and line.split()[0].endswith("."):
        suite = line.split()[0][:-1]
    elif line.startswith("  ") and suite and f"{{suite}}.{{line.split()[0]}}" == test:
        sys.exit(0)
print(f"{{test}} is not a test of {{file}}")
sys.exit(1)
"""

# file, entry prefix, options, listed by the program
CASES = [
    ("tools/test_alpha.cpp", "tools/test_alpha", ["COST", "3"], True),
    ("odd dir/test_b [e]ta.cpp", "odd dir/test_b [e]ta", [], True),
    ("tools/test_gamma.cpp", "tools/test_gamma", ["OWN_DISPLAY", "OWN_NETWORK"], True),
    ("tools/test_empty.cpp", "tools/test_empty", [], False),
    ("tools/test_broken.cpp", "tools/test_broken", [], False),
    ("tools/test_missing.cpp", "tools/test_missing", [], False),
]

ALPHA = ["Alpha.First", "Alpha.DISABLED_Second", "Values/AlphaParam.Case/0",
         "Values/AlphaParam.Case/1", "Values/AlphaParam.DISABLED_Off/0", "Typed/0.Works",
         "DISABLED_Later.Any", "Wide/DISABLED_Slow.Run/0"]
DISABLED = {"Alpha.DISABLED_Second", "Values/AlphaParam.DISABLED_Off/0", "DISABLED_Later.Any",
            "Wide/DISABLED_Slow.Run/0"}
FAILING = {"tools/test_empty/NO_TESTS", "tools/test_broken/LISTING_FAILED",
           "tools/test_missing/NOT_BUILT"}


def bracket(value):
    guard = "="
    while f"]{guard}]" in value:
        guard += "="
    return f"[{guard}[{value}]{guard}]"


class FileTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        root = cls.dir.name
        bindir = os.path.join(root, "bin dir")
        os.makedirs(bindir)
        cls.program = os.path.join(bindir, "fake prog]=]")
        with open(cls.program, "w", encoding="utf-8") as f:
            f.write(FAKE_PROGRAM.format(python=sys.executable,
                                        listings={k: textwrap.dedent(v) for k, v in LISTINGS.items()}))
        os.chmod(cls.program, 0o755)

        driver = [f"include({bracket(SCRIPT)})"]
        includes = []
        for i, (file, name, options, _) in enumerate(CASES):
            program = cls.program if "missing" not in file else os.path.join(bindir, "not built")
            output = os.path.join(root, f"tests {i}.cmake")
            args = ["PROGRAM", program, "WRAPPER", WRAPPER, "FILE", file, "NAME", name,
                    "OUTPUT", output, "CMAKE", CMAKE, "RESULT", "listed", *options]
            driver.append(f"orvane_write_file_tests({' '.join(bracket(a) for a in args)})")
            driver.append(f"file(APPEND {bracket(os.path.join(root, 'listed'))} \"${{listed}}\\n\")")
            includes.append(f"include({bracket(output)})")
        with open(os.path.join(root, "driver.cmake"), "w", encoding="utf-8") as f:
            f.write("\n".join(driver) + "\n")
        with open(os.path.join(root, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
            f.write("\n".join(includes) + "\n")

        result = subprocess.run([CMAKE, "-P", "driver.cmake"], cwd=root, capture_output=True, text=True)
        assert result.returncode == 0, result.stdout + result.stderr
        with open(os.path.join(root, "listed"), encoding="utf-8") as f:
            cls.listed = [line == "TRUE" for line in f.read().split()]
        result = subprocess.run([CTEST, "-N", "--show-only=json-v1"], cwd=root,
                                capture_output=True, text=True)
        assert result.returncode == 0, result.stdout + result.stderr
        cls.tests = {t["name"]: t for t in json.loads(result.stdout)["tests"]}
        # Every entry runs, but gamma's, which would start an X server.
        cls.ran = subprocess.run([CTEST, "-E", "test_gamma", "--output-on-failure"], cwd=root,
                                 capture_output=True, text=True)
        failed_log = os.path.join(root, "Testing", "Temporary", "LastTestsFailed.log")
        cls.failed = set()
        if os.path.exists(failed_log):
            with open(failed_log, encoding="utf-8") as f:
                cls.failed = {line.strip().split(":", 1)[1] for line in f if ":" in line}

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def properties(self, name):
        return {p["name"]: p["value"] for p in self.tests[name].get("properties", [])}

    def test_each_file_gets_its_own_tests_once(self):
        expected = {f"tools/test_alpha/{t}" for t in ALPHA}
        expected |= {"odd dir/test_b [e]ta/Beta.One", "tools/test_gamma/Gamma.Shown"} | FAILING
        self.assertEqual(set(self.tests), expected)
        self.assertEqual(self.listed, [listed for *_, listed in CASES])

    def test_commands_name_the_file_and_the_test(self):
        cases = [
            ("tools/test_alpha/Values/AlphaParam.Case/1",
             [WRAPPER, "--file", "tools/test_alpha.cpp", self.program,
              "--gtest_filter=Values/AlphaParam.Case/1"]),
            ("odd dir/test_b [e]ta/Beta.One",
             [WRAPPER, "--file", "odd dir/test_b [e]ta.cpp", self.program, "--gtest_filter=Beta.One"]),
            ("tools/test_gamma/Gamma.Shown",
             [WRAPPER, "--own-display", "--own-network", "--file", "tools/test_gamma.cpp", self.program,
              "--gtest_filter=Gamma.Shown"]),
        ]
        for name, command in cases:
            with self.subTest(name):
                self.assertEqual(self.tests[name]["command"], command)

    def test_properties_mark_disabled_tests_and_share_the_cost(self):
        for test in ALPHA:
            with self.subTest(test):
                props = self.properties(f"tools/test_alpha/{test}")
                self.assertEqual(props.get("DISABLED", False), test in DISABLED)
                self.assertEqual(props["TIMEOUT"], 300)
                self.assertAlmostEqual(props["COST"], 3 / len(ALPHA), places=3)
        self.assertNotIn("COST", self.properties("odd dir/test_b [e]ta/Beta.One"))

    def test_entries_run_and_only_the_failing_ones_fail(self):
        self.assertEqual(self.failed, FAILING, self.ran.stdout)
        self.assertIn("the listing broke", self.ran.stdout)
        self.assertIn("not built", self.ran.stdout)


if __name__ == "__main__":
    unittest.main()
