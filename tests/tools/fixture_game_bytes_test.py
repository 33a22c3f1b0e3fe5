#!/usr/bin/env python3
"""The fixture game's writer (tools/fixture_game, given as the argument) writes
the same data folder byte for byte each time it runs: every road's hash covers
the image from its first frame, so a byte the writer leaves to chance (a host
record's padding copied into a values block) parts two builds, and two runs of
one, from frame 1. The first differing byte is named by its file and offset."""
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

WRITER = None


def write(folder):
    subprocess.run([WRITER, folder], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def first_difference(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        da, db = fa.read(), fb.read()
    if len(da) != len(db):
        return f"sizes {len(da)} and {len(db)}"
    for i, (x, y) in enumerate(zip(da, db)):
        if x != y:
            return f"offset {i:#x}: {x:#04x} and {y:#04x}"
    return None


class FixtureGameBytes(unittest.TestCase):
    def test_two_runs_write_the_same_files(self):
        with tempfile.TemporaryDirectory() as one, tempfile.TemporaryDirectory() as two:
            write(one)
            write(two)
            names = []
            for root, _, files in os.walk(one):
                for name in files:
                    names.append(os.path.relpath(os.path.join(root, name), one))
            self.assertIn("default.xex", names)
            for name in sorted(names):
                a, b = os.path.join(one, name), os.path.join(two, name)
                self.assertTrue(os.path.exists(b), f"{name} is written once only")
                if not filecmp.cmp(a, b, shallow=False):
                    self.fail(f"{name} differs between two runs: {first_difference(a, b)}")


if __name__ == "__main__":
    WRITER = sys.argv.pop(1)
    unittest.main()
