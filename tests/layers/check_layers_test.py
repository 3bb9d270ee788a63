#!/usr/bin/env python3
"""The layer check passes the source tree and finds the faults it is for."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.getcwd()
SCRIPT = os.path.join(ROOT, "scripts", "check_layers.py")


def run(root):
    r = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return r.returncode, r.stdout


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        for name in ("CMakeLists.txt", "hosts/hosts.cmake"):
            os.makedirs(os.path.dirname(os.path.join(self.tmp, name)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, name), os.path.join(self.tmp, name))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, path, *includes):
        full = os.path.join(self.tmp, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("".join(f'#include "{i}"\n' for i in includes))

    def test_the_source_tree_is_clean(self):
        code, out = run(ROOT)
        self.assertEqual((code, out), (0, ""))

    def test_downward_includes_pass(self):
        self.write("platform/crt.h")
        self.write("platform/crt.cpp", "platform/crt.h")
        self.write("program/text_windows/keys.h")
        self.write("program/text_windows/keys.cpp", "program/text_windows/keys.h", "platform/crt.h")
        self.write("program/driver/driver.cpp", "program/text_windows/keys.h", "platform/crt.h")
        self.write("hosts/headless/headless.cpp", "platform/crt.h")
        self.assertEqual(run(self.tmp), (0, ""))

    def test_an_upward_or_sideways_include_is_named(self):
        cases = [
            ("program/text_windows/keys.cpp", "program/driver/driver.h", "obravik_program"),
            ("platform/crt.cpp", "hosts/headless/headless.h", "obravik_host_headless"),
            ("program/entry/field.cpp", "program/viewports/vports.h", "obravik_vports"),
            ("hosts/terminal/cells.cpp", "hosts/headless/headless.h", "obravik_host_headless"),
        ]
        for source, header, library in cases:
            with self.subTest(source=source):
                self.tearDown()
                self.setUp()
                self.write(header)
                self.write(source, header)
                code, out = run(self.tmp)
                self.assertEqual(code, 1)
                self.assertIn(f"{source}: includes {header}", out)
                self.assertIn(library, out)

    def test_a_loop_of_units_is_a_cycle(self):
        self.write("program/viewports/vports.h")
        self.write("program/viewports/gprint.h")
        self.write("program/viewports/print_margin.h")
        self.write("program/viewports/vports.cpp", "program/viewports/vports.h", "program/viewports/gprint.h")
        self.write("program/viewports/gprint.cpp", "program/viewports/gprint.h", "program/viewports/print_margin.h")
        self.write("program/viewports/print_margin.cpp", "program/viewports/print_margin.h", "program/viewports/vports.h")
        code, out = run(self.tmp)
        self.assertEqual(code, 1)
        self.assertIn("include cycle between program/viewports/gprint, program/viewports/print_margin, program/viewports/vports", out)

    def test_a_header_of_declarations_only_is_no_unit(self):
        self.write("platform/host.h", "platform/machine.h")
        self.write("platform/machine.h")
        self.write("platform/machine.cpp", "platform/machine.h", "platform/host.h")
        self.assertEqual(run(self.tmp), (0, ""))


if __name__ == "__main__":
    unittest.main()
