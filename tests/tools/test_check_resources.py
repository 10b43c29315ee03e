#!/usr/bin/env python3
"""The resource checker on a tiny tree: a path a source names and a .qrc
compiles in and a source registers passes (prefixes and aliases included);
a named path no .qrc lists, a listed file that does not exist and a .qrc
nothing registers are each reported."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "check-resources.py")


class CheckResources(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.write("app/Area/icones/a.png", "")
        self.write("app/Area/icones/b.png", "")
        self.write("app/Area/area.qrc", '<RCC><qresource prefix="/"><file>icones/a.png</file></qresource>'
                   '<qresource prefix="/pics"><file alias="bee.png">icones/b.png</file></qresource></RCC>\n')
        self.write("app/Area/user.cpp", 'QIcon a(":/icones/a.png");\nQUrl b("qrc:/pics/bee.png");\n'
                   'QString c = QStringLiteral(":/icones/%1.png").arg(name);\n'
                   'static void init() { Q_INIT_RESOURCE(area); }\n')

    def tearDown(self):
        self.dir.cleanup()

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def check(self):
        run = subprocess.run([sys.executable, CHECKER, self.root], capture_output=True, text=True)
        return run.returncode, run.stdout

    def test_named_and_listed_passes(self):
        self.assertEqual(self.check(), (0, "every named resource is compiled in\n"))

    def test_a_named_path_no_qrc_lists_is_reported_with_its_source(self):
        self.write("src/Other/view.qml", 'Image { source: "qrc:/icones/missing.svg" }\n')
        code, out = self.check()
        self.assertEqual(code, 1)
        self.assertIn(":/icones/missing.svg is named in src/Other/view.qml and compiled in by no .qrc", out)

    def test_a_listed_file_that_does_not_exist_is_reported(self):
        os.remove(os.path.join(self.root, "app/Area/icones/b.png"))
        code, out = self.check()
        self.assertEqual(code, 1)
        self.assertIn("app/Area/area.qrc lists icones/b.png, which does not exist", out)

    def test_a_qrc_nothing_registers_is_reported(self):
        self.write("app/Area/user.cpp", 'QIcon a(":/icones/a.png");\n')
        code, out = self.check()
        self.assertEqual(code, 1)
        self.assertIn("app/Area/area.qrc is registered by no Q_INIT_RESOURCE(area)", out)


if __name__ == "__main__":
    unittest.main()
