#!/usr/bin/env python3
"""tools/format.sh FILE...: formats the C++ files it is given and leaves every
other file alone (a markdown page or a script named beside them), and a
named file that no longer exists is skipped rather than failing the run."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "tools", "format.sh")

UNFORMATTED_CPP = "int  f( int a ){return a;}\n"
MARKDOWN = "# Notes\n\nThe path `game/fight/records/x.h` and a list:\n- one / two\n"


@unittest.skipUnless(shutil.which("clang-format-14"), "the pinned formatter is not installed")
class FormatFilesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        # format.sh works in the repository it lives in; the files are given by absolute path.
        self.cpp = os.path.join(self.folder.name, "a.cpp")
        self.md = os.path.join(self.folder.name, "notes.md")
        with open(self.cpp, "w") as f:
            f.write(UNFORMATTED_CPP)
        with open(self.md, "w") as f:
            f.write(MARKDOWN)
        shutil.copy(os.path.join(ROOT, ".clang-format"), self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def test_only_the_cpp_files_are_formatted(self):
        gone = os.path.join(self.folder.name, "removed.h")
        run = subprocess.run([SCRIPT, self.cpp, self.md, gone], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(self.md) as f:
            self.assertEqual(f.read(), MARKDOWN)
        with open(self.cpp) as f:
            self.assertNotEqual(f.read(), UNFORMATTED_CPP)

    def test_check_of_a_markdown_file_alone_passes(self):
        run = subprocess.run([SCRIPT, "--check", self.md], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)


if __name__ == "__main__":
    unittest.main()
