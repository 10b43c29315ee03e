#!/usr/bin/env python3
"""The batch grouping on tiny trees: units that would define one name twice
go to different batches, while the same using-declaration or a helper kept in
a namespace of its own does not part them; a file-scope using-directive keeps
apart what it would make ambiguous; units of Boost.Asio and of the standalone
Asio never share a batch; batches of a folder have even sizes, and
a unit alone in its folder joins another folder's batch unless it clashes
with all of them."""

import collections
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "unity-batches.py")


class UnityBatches(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def batches(self, size, files, options=()):
        """Runs the grouping; returns {group: [unit paths relative to root]}."""
        paths = [self.write(rel, text) for rel, text in files]
        result = subprocess.run([sys.executable, SCRIPT, self.root, str(size), *options, *paths],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        groups = collections.OrderedDict()
        for line in result.stdout.splitlines():
            fields = line.split("\t")
            if fields[0] in ("#undef", "moc"):
                continue
            groups.setdefault(fields[0], []).append(os.path.relpath(fields[1], self.root))
        return groups

    def group_of(self, groups, unit):
        return next(g for g, units in groups.items() if unit in units)

    def test_names_that_would_be_defined_twice_part_their_units(self):
        cases = [
            ("anonymous helpers", "namespace { int helper() { return 1; } }\n",
             "namespace { int helper() { return 2; } }\n", False),
            ("static functions", "static int helper() { return 1; }\n",
             "static int helper() { return 2; }\n", False),
            ("a using-declaration and a local type", "using OV2::Coordinates;\n",
             "namespace { struct Coordinates {}; }\n", False),
            ("two using-declarations of different names", "using A::Probe;\n",
             "using B::Probe;\n", False),
            ("the same using-declaration", "using OV2::test::waitFor;\n",
             "using OV2::test::waitFor;\n", True),
            ("helpers in namespaces of their own",
             "namespace test_a {\nnamespace { int helper() { return 1; } }\n}\n",
             "namespace test_b {\nnamespace { int helper() { return 2; } }\n}\n", True),
            ("a second declarator", "namespace { const Point TL(0, 1), TR(1, 1); }\n",
             "namespace { const Point TR(1, 1); }\n", False),
            ("one parameterised suite instantiated twice",
             "namespace OV2::test {\nINSTANTIATE_TEST_SUITE_P(Modes, PathTest, ::testing::Bool());\n}\n",
             "namespace OV2::test {\nINSTANTIATE_TEST_SUITE_P(Modes, PathTest, ::testing::Bool());\n}\n", False),
            ("a directive opening a namespace beside a file-scope helper",
             "using namespace OV2;\nnamespace { int helper() { return 1; } }\n",
             "namespace OV2 {\nnamespace { int helper() { return 2; } }\n}\n", False),
        ]
        for label, first, second, together in cases:
            with self.subTest(label):
                groups = self.batches(8, [(f"{label}/a.cpp", first), (f"{label}/b.cpp", second)])
                same = self.group_of(groups, f"{label}/a.cpp") == self.group_of(groups, f"{label}/b.cpp")
                self.assertEqual(same, together, groups)

    def test_units_of_the_two_asio_families_never_share_a_batch(self):
        # Boost.Asio and the standalone Asio of Ableton Link declare the same
        # global namespaces; a unit may bring one in through a header of the
        # tree.
        self.write("app/link.h", "#pragma once\n#include <ableton/Link.hpp>\n")
        groups = self.batches(8, [
            ("app/clock.cpp", "#include <boost/asio/steady_timer.hpp>\n"),
            ("app/timer.cpp", "#include <boost/asio.hpp>\n"),
            ("app/link.cpp", '#include "app/link.h"\n'),
            ("app/tempo.cpp", '#include "link.h"\n'),
            ("app/plain.cpp", "int plain() { return 0; }\n"),
        ])
        boost = {self.group_of(groups, "app/clock.cpp"), self.group_of(groups, "app/timer.cpp")}
        standalone = {self.group_of(groups, "app/link.cpp"), self.group_of(groups, "app/tempo.cpp")}
        self.assertEqual(len(boost), 1, groups)
        self.assertEqual(len(standalone), 1, groups)
        self.assertFalse(boost & standalone, groups)

    def test_a_folder_gets_as_few_batches_as_its_size_allows_of_even_sizes(self):
        files = [(f"lib/u{i:02}.cpp", f"int f{i}();\n") for i in range(17)]
        groups = self.batches(16, files)
        self.assertEqual(sorted(len(units) for units in groups.values()), [8, 9])
        self.assertEqual(sum(len(units) for units in groups.values()), 17)
        # In the order given.
        self.assertEqual(groups[self.group_of(groups, "lib/u00.cpp")][:2], ["lib/u00.cpp", "lib/u01.cpp"])

    def test_a_unit_alone_in_its_folder_joins_the_nearest_batch_with_room(self):
        groups = self.batches(8, [
            ("app/a1.cpp", "int a1();\n"), ("app/a2.cpp", "int a2();\n"),
            ("app/tools/t1.cpp", "int t1();\n"), ("app/tools/t2.cpp", "int t2();\n"),
            ("app/tools/deep/lone.cpp", "int lone();\n"),
        ])
        self.assertEqual(len(groups), 2, groups)
        self.assertEqual(self.group_of(groups, "app/tools/deep/lone.cpp"),
                         self.group_of(groups, "app/tools/t1.cpp"))

    def test_a_unit_that_clashes_with_every_batch_stays_alone(self):
        helper = "namespace { int helper() { return 0; } }\n"
        groups = self.batches(8, [
            ("app/a1.cpp", helper), ("app/a2.cpp", "int a2();\n"),
            ("app/other/b1.cpp", helper), ("app/other/b2.cpp", "int b2();\n"),
            ("app/single/lone.cpp", helper),
        ])
        self.assertEqual(groups[self.group_of(groups, "app/single/lone.cpp")], ["app/single/lone.cpp"])
        self.assertEqual(sum(len(units) for units in groups.values()), 5)

    def test_two_lone_units_of_different_folders_share_a_batch(self):
        groups = self.batches(8, [
            ("app/one/x.cpp", "int x();\n"), ("app/two/y.cpp", "int y();\n"),
        ])
        self.assertEqual([sorted(units) for units in groups.values()], [["app/one/x.cpp", "app/two/y.cpp"]])

    def test_a_group_depth_batches_the_subfolders_below_it_together(self):
        helper = "namespace { int helper() { return 0; } }\n"
        app = [("tests/app/a1.cpp", "int a1();\n"), ("tests/app/a2.cpp", "int a2();\n"),
               ("tests/app/media/b1.cpp", "int b1();\n"), ("tests/app/media/b2.cpp", "int b2();\n"),
               ("tests/app/sequences/c.cpp", helper), ("tests/app/sequences/d.cpp", "int d();\n")]
        src = [("tests/src/core/e.cpp", helper), ("tests/src/core/e2.cpp", "int e2();\n"),
               ("tests/src/media/f.cpp", "int f();\n"), ("tests/src/media/f2.cpp", "int f2();\n")]
        groups = self.batches(8, app + src, ["--prefix", "t_", "--group-depth", "2"])
        self.assertEqual(sorted(sorted(units) for units in groups.values()),
                         [sorted(rel for rel, _ in app), sorted(rel for rel, _ in src)])
        self.assertIn("t_tests_app_0", groups)
        # Clashing names still part their units at any depth.
        groups = self.batches(16, app + src, ["--group-depth", "0"])
        self.assertEqual(len(groups), 2, groups)
        self.assertNotEqual(self.group_of(groups, "tests/app/sequences/c.cpp"),
                            self.group_of(groups, "tests/src/core/e.cpp"))
        # Without a depth every folder keeps its own batches.
        self.assertEqual(len(self.batches(8, app + src)), 5)

if __name__ == "__main__":
    unittest.main()
