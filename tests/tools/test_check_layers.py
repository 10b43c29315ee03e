#!/usr/bin/env python3
"""The include checker on a tiny tree: an include down the layers passes, one
up the layers is reported with its file, line and layers, a unit named by
pattern takes its own layer, a library linking upwards is reported, and
the network library's folder and links are held like the others', and two
folders of app/ of one layer that include each other are reported, unless
their files stand on two layers."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "check-layers.py")

TABLE = """\
# library orvane_low: low
# library orvane_high: high
low:   src/low          |
high:  src/low/high src/high | low
"""


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.write("tools/layers.txt", TABLE)
        self.write("src/low/low.h", "#pragma once\n")
        # src/low/high is the higher layer: the longest folder decides.
        self.write("src/low/high/high.h", '#pragma once\n#include "src/low/low.h"\n')
        self.write("src/high/user.cpp", '#include "low.h"\n#include "src/low/high/high.h"\n#include <vector>\n')
        self.write("src/CMakeLists.txt",
                   "target_link_libraries(orvane_high PUBLIC orvane_low Qt5::Core)\n")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def run_checker(self, *args):
        return subprocess.run([sys.executable, CHECKER, "--root", self.root, *args],
                              capture_output=True, text=True)

    def test_includes_and_links_down_the_layers_pass(self):
        result = self.run_checker()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_include_and_link_up_the_layers_are_reported(self):
        self.write("src/low/low.cpp", '#include "low.h"\n\n#include "src/low/high/high.h"\n')
        self.write("src/CMakeLists.txt",
                   "target_link_libraries(orvane_high PUBLIC orvane_low)\n"
                   "# a comment\n"
                   "target_link_libraries(orvane_low\n    PRIVATE orvane_high)\n")
        result = self.run_checker()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [
            "src/low/low.cpp:3: layer low includes layer high: src/low/high/high.h",
            "src/CMakeLists.txt:3: layer low links layer high: orvane_low links orvane_high",
        ])

    def test_a_library_without_a_layer_is_reported(self):
        self.write("src/CMakeLists.txt", "target_link_libraries(orvane_other PUBLIC orvane_low)\n")
        result = self.run_checker()
        self.assertEqual(result.returncode, 1)
        self.assertIn("library orvane_other has no layer", result.stdout)

    def test_a_source_in_no_layer_is_reported(self):
        # A new folder the table does not name, and a source beside the
        # scanned folders' layers: neither may escape the check.
        self.write("src/other/new.h", '#pragma once\n#include "src/low/high/high.h"\n')
        self.write("app/panel.cpp", '#include "src/low/low.h"\n')
        self.write("docs/example.cpp", '#include "src/low/high/high.h"\n')
        result = self.run_checker()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [
            "src/other/new.h: in no layer: add its folder to tools/layers.txt",
            "app/panel.cpp: in no layer: add its folder to tools/layers.txt",
        ])

    def test_the_network_library_is_held_like_the_others(self):
        # netsync has no orvane_ prefix: the table names it, so its links and
        # the includes of its folder are checked; a target the table does not
        # name and without the prefix (a system library) is not.
        table = TABLE.replace("low:   src/low          |", "low:   src/low netsync  |") + "# library netsync: low\n"
        cases = [
            ({"netsync/CMakeLists.txt": "target_link_libraries(netsync PUBLIC Qt5::Network othersync)\n",
              "src/CMakeLists.txt": "target_link_libraries(orvane_high PUBLIC netsync orvane_low)\n"
                                    "target_link_libraries(orvane_low PRIVATE netsync)\n",
              "netsync/sync.cpp": '#include "sync.h"\n#include "src/low/low.h"\n',
              "netsync/sync.h": "#pragma once\n"}, []),
            ({"netsync/CMakeLists.txt": "target_link_libraries(netsync\n    PUBLIC orvane_high)\n"},
             ["netsync/CMakeLists.txt:1: layer low links layer high: netsync links orvane_high"]),
            ({"src/CMakeLists.txt": "target_link_libraries(orvane_low PUBLIC netsync)\n",
              "netsync/sync.cpp": '#include <QObject>\n#include "src/low/high/high.h"\n'},
             ["netsync/sync.cpp:2: layer low includes layer high: src/low/high/high.h"]),
        ]
        for files, reported in cases:
            with self.subTest(files=sorted(files)):
                self.tearDown()
                self.setUp()
                self.write("tools/layers.txt", table)
                for rel, text in files.items():
                    self.write(rel, text)
                result = self.run_checker()
                self.assertEqual(result.stdout.splitlines(), reported, result.stderr)
                self.assertEqual(result.returncode, 1 if reported else 0)

    def test_a_unit_named_in_a_folder_of_another_layer_takes_its_own_layer(self):
        # src/low/panel.* is of the high layer though its folder is low's.
        self.write("tools/layers.txt", TABLE.replace("src/high |", "src/high src/low/panel.* |"))
        self.write("src/low/panel.h", '#pragma once\n#include "src/low/high/high.h"\n')
        self.write("src/low/panel.cpp", '#include "panel.h"\n#include "src/high/user.cpp"\n')
        self.write("src/low/paneller.cpp", '#include "panel.h"\n')
        result = self.run_checker()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [
            "src/low/paneller.cpp:1: layer low includes layer high: panel.h"])

    def test_folders_of_one_layer_of_the_app_that_include_each_other_are_reported(self):
        self.write("app/model/store.h", "#pragma once\n")
        self.write("app/model/store.cpp", '#include "app/model/store.h"\n#include "app/other/record.h"\n')
        self.write("app/views/panel.cpp", '#include "app/model/store.h"\n')
        self.write("app/model/page.cpp", '#include "app/views/panel.cpp"\n')
        # app/model/page.* is a view in the model's folder: two rooms.
        split = "model: app/model app/other |\nviews: app/views app/model/page.* | model\n"
        cases = [
            ("the record ties back to the store's folder", split, '#include "app/model/store.h"\n',
             ["rooms that include each other in a loop: app/model (model), app/other (model): "
              "app/model/store.cpp includes app/other/record.h; app/other/record.h includes app/model/store.h"]),
            ("the record includes nothing back", split, "#pragma once\n", []),
            ("the page not named apart", "model: app/model app/other |\nviews: app/views | model\n",
             "#pragma once\n",
             ["app/model/page.cpp:1: layer model includes layer views: app/views/panel.cpp",
              "rooms that include each other in a loop: app/model (model), app/views (views): "
              "app/model/page.cpp includes app/views/panel.cpp; app/views/panel.cpp includes app/model/store.h"]),
        ]
        for name, layers, record, reported in cases:
            with self.subTest(name):
                self.write("tools/layers.txt", TABLE + layers)
                self.write("app/other/record.h", record)
                result = self.run_checker()
                self.assertEqual(result.stdout.splitlines(), reported, result.stderr)
                self.assertEqual(result.returncode, 1 if reported else 0)

    def test_a_broken_table_is_an_error_not_a_pass(self):
        self.write("tools/layers.txt", "low src/low\n")
        result = self.run_checker()
        self.assertEqual(result.returncode, 2)
        self.assertIn("expected '<layer>: <folders> | <layers>'", result.stderr)


if __name__ == "__main__":
    unittest.main()
