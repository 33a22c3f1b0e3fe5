#!/usr/bin/env python3
"""The build refuses a second name for a guest data address, a constant
inside a declared record and an address written out instead of its name: a tiny project built with cmake/ZukTargets.cmake
over a small game tree stops before any of its programs' function tables is
generated, stops again on the next build while the fault is there, and builds
once the fault is gone; a clean tree, and a test's own spelling of an address,
build. Without the shared scan, each table checks the names itself.

usage: data_names_build_test.py [--cmake CMAKE] [unittest options]"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CMAKE = "cmake"
STOP = "a guest data address has one name"
BARE = "an image or data address is read by its name"

# The clean tree: the owner's header names the record's address and places the
# record there; other areas use the owner's name and reach its fields through it.
CLEAN = {
    "game/input/pad_state.h":
        "namespace game::input {\n"
        "inline constexpr GuestAddress kPadTimeStateAddress = 0x825B3348;\n"
        "struct PadTimeState { be<uint32_t> held; be<uint32_t> pressed; };\n"
        "static_assert(sizeof(PadTimeState) == 0x8);\n"
        "inline GuestPtr<PadTimeState> PadTime() { return GuestPtr<PadTimeState>(kPadTimeStateAddress); }\n"
        "}\n",
    "game/records/image_constants.h":
        "namespace game::image {\ninline constexpr GuestAddress kMinusOne = 0x820007E8;  // -1.0f\n}\n",
    "game/fight/pad_input.cpp":
        "namespace game::fight {\n"
        "constexpr GuestAddress kFallingDirection = image::kMinusOne;\n"
        "constexpr GuestAddress kPressed = input::kPadTimeStateAddress + offsetof(input::PadTimeState, pressed);\n"
        "uint32_t Held() { return input::PadTime()->held; }\n"
        "float Falling() { return LoadFloat(image::kMinusOne); }\n"
        "}\n",
}
# What each fault adds to the clean tree, and what the build's message names.
FAULTS = {
    "a second name": ({"game/online/pads.cpp": "namespace game::online {\n"
                                               "constexpr GuestAddress kPadRecords = 0x825B3348;\n}\n"},
                      [STOP, "game/online/pads.cpp:2: kPadRecords names 825B3348", "kPadTimeStateAddress"]),
    "a constant inside a record": ({"game/frontend/browser.cpp": "namespace game::frontend {\n"
                                                                 "constexpr GuestAddress kPressed = 0x825B334C;\n}\n"},
                                   [STOP, "game/frontend/browser.cpp:2: kPressed = 825B334C points inside PadTimeState",
                                    "kPadTimeStateAddress + 0x4"]),
    "an address read bare": ({"game/fight/draw.cpp": "namespace game::fight {\n"
                                                     "float W() { return LoadFloat(0x82006E78); }\n}\n"},
                             [BARE, "game/fight/draw.cpp:2: 82006E78 written out"]),
}

# Two programs over the shared sources, as the project's CMakeLists lays them out.
PROJECT = """cmake_minimum_required(VERSION 3.20)
project(data_names_fixture CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include({root}/cmake/ZukTargets.cmake)
set(shared ${{CMAKE_CURRENT_SOURCE_DIR}}/game)
{scan}
foreach(program one two)
  add_executable(${{program}} main.cpp)
  target_include_directories(${{program}} PRIVATE {root}/include)
  zuk_function_table(${{program}} ${{shared}} ${{CMAKE_CURRENT_SOURCE_DIR}}/tests)
endforeach()
"""


def write(tree, files):
    for name, text in files.items():
        path = os.path.join(tree, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)


class BuildTree:
    """A fixture project in a temporary folder, configured once."""

    def __init__(self, files, shared_scan=True):
        self.tmp = tempfile.mkdtemp(prefix="data_names_")
        self.source, self.build = os.path.join(self.tmp, "src"), os.path.join(self.tmp, "build")
        write(self.source, dict(CLEAN, **files))
        # A test's own layout check may spell the record's address again.
        write(self.source, {"tests/game/input/pad_test.cpp": "constexpr GuestAddress kRecords = 0x825B3348;\n",
                            "main.cpp": "int main() { return 0; }\n"})
        # The helpers run the generator from the project's tools folder; the
        # fixture's routines are its own, so it pins none of the project's.
        tools = os.path.join(self.source, "tools")
        os.makedirs(tools)
        for name in os.listdir(os.path.join(ROOT, "tools")):
            if name != "placeholder_pins.inc":
                os.symlink(os.path.join(ROOT, "tools", name), os.path.join(tools, name))
        write(self.source, {"tools/placeholder_pins.inc": "// No pins.\n"})
        project = PROJECT.format(root=ROOT, scan="zuk_scan_cache(${shared})" if shared_scan else "")
        write(self.source, {"CMakeLists.txt": project})
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        run = subprocess.run([CMAKE, "-S", self.source, "-B", self.build, *generator], capture_output=True,
                             text=True)
        if run.returncode:
            raise AssertionError(f"the fixture project does not configure:\n{run.stdout}\n{run.stderr}")

    def run(self):
        return subprocess.run([CMAKE, "--build", self.build], capture_output=True, text=True)

    def tables(self):
        folder = os.path.join(self.build, "generated")
        return sorted(n for n in os.listdir(folder) if n.endswith("_function_table.cpp")) \
            if os.path.isdir(folder) else []

    def remove(self, name):
        os.remove(os.path.join(self.source, name))

    def close(self):
        shutil.rmtree(self.tmp, ignore_errors=True)


class DataNamesBuildTest(unittest.TestCase):
    def tree(self, files, shared_scan=True):
        tree = BuildTree(files, shared_scan)
        self.addCleanup(tree.close)
        return tree

    def test_a_clean_tree_builds_every_program(self):
        tree = self.tree({})
        run = tree.run()
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(tree.tables(), ["one_function_table.cpp", "two_function_table.cpp"])

    def test_a_fault_stops_the_build_until_it_is_mended(self):
        for label, (files, expected) in FAULTS.items():
            with self.subTest(label):
                tree = self.tree(files)
                for attempt in ("first build", "next build"):
                    run = tree.run()
                    output = run.stdout + run.stderr
                    self.assertNotEqual(run.returncode, 0, f"{attempt}: {output}")
                    for text in expected:
                        self.assertIn(text, output, attempt)
                    self.assertEqual(tree.tables(), [], f"{attempt}: a table was generated past the fault")
                tree.remove(next(iter(files)))
                run = tree.run()
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertEqual(len(tree.tables()), 2)

    def test_without_the_shared_scan_each_table_checks_the_names(self):
        files, expected = FAULTS["a second name"]
        tree = self.tree(files, shared_scan=False)
        run = tree.run()
        output = run.stdout + run.stderr
        self.assertNotEqual(run.returncode, 0, output)
        self.assertIn(expected[0], output)
        clean = self.tree({}, shared_scan=False)
        run = clean.run()
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    if "--cmake" in sys.argv:
        at = sys.argv.index("--cmake")
        CMAKE = sys.argv[at + 1]
        del sys.argv[at:at + 2]
    unittest.main()
