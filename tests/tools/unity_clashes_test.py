#!/usr/bin/env python3
"""tools/unity_clashes.py: from a unity build's errors, the files to compile by
themselves. A helper defined in two files lists one of them (the one in most
clashes), a clash with a header's helper lists the file that meets it, an error
that is no clash lists nothing, and files listed already stay listed."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "tools", "unity_clashes.py")

LOG = """\
In file included from /src/build/CMakeFiles/game.dir/Unity/unity_game_a_0_cxx.cxx:5:
/src/game/a/two.cpp:20:6: error: redefinition of 'float game::{anonymous}::F(GuestAddress)'
   20 | float F(GuestAddress a) { return LoadFloat(a); }
/src/game/a/one.cpp:12:6: note: 'float game::{anonymous}::F(GuestAddress)' previously defined here
/src/game/a/three.cpp:30:6: error: redefinition of 'float game::{anonymous}::F(GuestAddress)'
/src/game/a/one.cpp:12:6: note: 'float game::{anonymous}::F(GuestAddress)' previously defined here
/src/game/a/three.cpp:41:20: error: reference to 'kBack' is ambiguous
/src/game/a/three.cpp:9:20: note: candidates are: 'constexpr const uint32_t game::{anonymous}::kBack'
/src/game/a/two.cpp:8:20: note:                 'constexpr const uint32_t game::{anonymous}::kBack'
/src/game/b/panel.cpp:14:10: error: redefinition of 'uint64_t game::{anonymous}::Bits(double)'
/src/game/b/panel_internal.h:51:17: note: 'uint64_t game::{anonymous}::Bits(double)' previously defined here
/src/game/c/other.cpp:7:3: error: 'zero' was not declared in this scope
"""


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True, check=True).stdout.split()


class UnityClashesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.folder.name, "build.log")
        with open(self.log, "w") as f:
            f.write(LOG)

    def tearDown(self):
        self.folder.cleanup()

    def test_one_file_of_each_pair_and_the_file_meeting_a_header(self):
        # one.cpp meets two.cpp and three.cpp, which meet each other too: two files must go.
        listed = run(self.log, "--root", "/src")
        self.assertIn("game/b/panel.cpp", listed)
        self.assertNotIn("game/b/panel_internal.h", listed)
        self.assertNotIn("game/c/other.cpp", listed)
        a = [f for f in listed if f.startswith("game/a/")]
        self.assertEqual(len(a), 2, listed)
        self.assertIn("game/a/three.cpp", a)

    def test_files_listed_already_stay_and_end_their_clashes(self):
        alone = os.path.join(self.folder.name, "alone.txt")
        with open(alone, "w") as f:
            f.write("game/a/one.cpp\ngame/d/kept.cpp\n")
        listed = run(self.log, "--root", "/src", "--alone", alone)
        self.assertEqual(listed, ["game/a/one.cpp", "game/a/three.cpp", "game/b/panel.cpp", "game/d/kept.cpp"])


if __name__ == "__main__":
    unittest.main()
