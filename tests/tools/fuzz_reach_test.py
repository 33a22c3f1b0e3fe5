#!/usr/bin/env python3
"""tools/fuzz_reach.py on a tiny made-up export: each reader is the file that
registers the routine it names (plain or qualified), its written routines
counted as the harnesses entered them (a lambda's count is not its routine's);
readers reached by none are listed; a reader naming no written routine, or a
name written in two files, fails the report."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REACH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "fuzz_reach.py")

SYMBOLS = """\
0x82000000  game::fight::Load                written  game/fight/load.cpp:10
0x82000010  game::fight::Check               written  game/fight/load.cpp:20
0x82000020  game::fight::Unused              written  game/fight/load.cpp:30
0x82000030  game::menu::Open                 written  game/menu/hub.cpp:5
0x82000040  game::menu::Later                pending  game/menu/hub.cpp:7  declared game/menu/hub.h:4
0x82000050  game::sound::Open                written  game/sound/front.cpp:9
"""

LOAD = "_ZN4game5fight4LoadEv"
CHECK = "_ZN4game5fight5CheckEi"
UNUSED = "_ZN4game5fight6UnusedEv"
OPEN_MENU = "_ZN4game4menu4OpenEv"
OPEN_SOUND = "_ZN4game5sound4OpenEv"
# A lambda inside Unused, entered while Unused itself is not.
UNUSED_LAMBDA = "_ZZN4game5fight6UnusedEvENKUlvE_clEv"


def lcov(records):
    text = ""
    for file, functions in records:
        text += f"SF:{file}\n" + "".join(f"FN:1,{n}\n" for n, _ in functions)
        text += "".join(f"FNDA:{c},{n}\n" for n, c in functions) + "end_of_record\n"
    return text


class FuzzReachTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.symbols = self.write("symbols.txt", SYMBOLS)
        self.lcov = self.write("fuzz.lcov", lcov([
            ("game/fight/load.cpp", [(LOAD, 4), (CHECK, 0), (UNUSED, 0), (UNUSED_LAMBDA, 9)]),
            ("game/menu/hub.cpp", [(OPEN_MENU, 0)]),
            ("game/sound/front.cpp", [(OPEN_SOUND, 2)]),
        ]))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def reach(self, readers):
        return subprocess.run([sys.executable, REACH, "--symbols", self.symbols, "--lcov", self.lcov, "--readers",
                               self.write("readers.txt", readers), "--root", self.folder],
                              capture_output=True, text=True)

    def test_readers_are_their_routines_files(self):
        r = self.reach("# the readers\nthe loader: Check\n\nthe menu hub: game::menu::Open\nthe sound: sound::Open\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.splitlines()
        loader = next(line for line in lines if "the loader" in line)
        self.assertRegex(loader, r"the loader\s+1 of 3\s+game/fight/load.cpp")
        self.assertIn("not entered: Check, Unused", r.stdout)
        self.assertRegex(r.stdout, r"the menu hub\s+0 of 1\s+game/menu/hub.cpp")
        self.assertRegex(r.stdout, r"the sound\s+1 of 1\s+game/sound/front.cpp")
        self.assertIn("readers: 3, reached by the harnesses: 2, not reached at all: 1", r.stdout)
        self.assertIn("  not reached: the menu hub", r.stdout)

    def test_a_name_that_is_no_written_routine_or_is_written_twice_fails(self):
        for readers, says in (("the later: Later\n", "no written game routine"),
                              ("the open: Open\n", "written in several files"),
                              ("no colon here\n", "not 'label: Routine'")):
            with self.subTest(readers=readers):
                r = self.reach(readers)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(says, r.stderr)


if __name__ == "__main__":
    unittest.main()
