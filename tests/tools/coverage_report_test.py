#!/usr/bin/env python3
"""tools/coverage_report.py on a tiny made-up export: which routines each run
set executed (by name and file, and the second count by name), the totals, the
table by room and the list of routines no run executed; a routine without a
function in its file and two counts that disagree fail the report."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "coverage_report.py")

SYMBOLS = """\
# guest address, qualified name, written or pending, where registered (and, if pending, where declared)
0x82000000  game::fight::Hit                 written  game/fight/hits/hit.cpp:10
0x82000010  game::fight::Miss                written  game/fight/hits/hit.cpp:20
0x82000020  game::effects::Spawn             written  game/effects/spawn.cpp:5
0x82000030  game::render::Draw               written  game/render/draw/deep/draw.cpp:7
0x82000040  game::render::Later              pending  game/render/draw/later.cpp:3  declared game/render/draw/later.h:4
0x82000050  xapi::Export                     written  standins/xapi/exports.cpp:9
"""


def lcov(records):
    """records: (file, [(mangled name, count)], lines with code, lines executed: the first ones)."""
    text = ""
    for file, functions, found, hit in records:
        text += f"SF:{file}\n"
        text += "".join(f"FN:1,{name}\n" for name, _ in functions)
        text += "".join(f"FNDA:{count},{name}\n" for name, count in functions)
        text += f"FNF:{len(functions)}\nFNH:{sum(1 for _, c in functions if c)}\n"
        text += "".join(f"DA:{n},{3 if n <= hit else 0}\n" for n in range(1, found + 1))
        text += f"LF:{found}\nLH:{hit}\nend_of_record\n"
    return text


def proftext(counts):
    """counts: (profile name, entry count, more counters)."""
    text = ""
    for name, entry, more in counts:
        values = [entry, *more]
        text += (f"{name}\n# Func Hash:\n1234\n# Num Counters:\n{len(values)}\n# Counter Values:\n"
                 + "".join(f"{v}\n" for v in values) + "\n")
    return text


HIT = "_ZN4game5fight3HitEv"
MISS = "_ZN4game5fight4MissEi"
SPAWN = "_ZN4game7effects5SpawnEv"
DRAW = "_ZN4game6render4DrawEv"
HELPER = "_ZN4game5fight12_GLOBAL__N_16HelperEv"
# A lambda inside Miss: executed in the joined runs while Miss itself is not, which must not count for Miss.
MISS_LAMBDA = "_ZZN4game5fight4MissEiENKUliE_clEi"


class CoverageReportTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.write("symbols.txt", SYMBOLS)
        self.demangler = shutil.which("llvm-cxxfilt-16") or shutil.which("c++filt")
        if not self.demangler:
            self.skipTest("no demangler")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def report(self, runs):
        args = [sys.executable, REPORT, "--symbols", os.path.join(self.folder, "symbols.txt"), "--root", "/src",
                "--build", "/src/build/coverage",
                "--demangler", self.demangler, "--tsv", os.path.join(self.folder, "routines.tsv")]
        for name, records, counts in runs:
            args += ["--run", name, self.write(name + ".lcov", lcov(records)),
                     self.write(name + ".proftext", proftext(counts))]
        return subprocess.run(args, capture_output=True, text=True)

    def section(self, out, title):
        """The lines of one section of the report, up to the blank line after it."""
        lines = out.splitlines()
        start = next(i for i, line in enumerate(lines) if line.startswith(title))
        end = next((i for i in range(start, len(lines)) if not lines[i].strip()), len(lines))
        return lines[start + 1:end]

    # The file names of the export are absolute (under --root) or already relative.
    CTEST = ("ctest",
             [("/src/game/fight/hits/hit.cpp", [(HIT, 3), (MISS, 1), (HELPER, 2)], 10, 8),
              ("game/effects/spawn.cpp", [(SPAWN, 1)], 4, 4),
              # One header under the name a compile from the source folder gave it and the one from the build
              # folder: one file, a line executed when either executed it.
              ("game/effects/spawn.h", [], 5, 2),
              ("../../game/effects/spawn.h", [], 5, 3),
              ("/src/game/render/draw/deep/draw.cpp", [(DRAW, 0)], 6, 0),
              ("/src/standins/xapi/exports.cpp", [("_ZN4xapi6ExportEv", 5)], 3, 3)],
             [(HIT, 3, [1]), (MISS, 1, []), ("game/fight/hits/hit.cpp:" + HELPER, 2, []), (SPAWN, 1, [0]),
              (DRAW, 0, [0]), ("_ZN4xapi6ExportEv", 5, [])])
    JOINED = ("joined",
              [("/src/game/fight/hits/hit.cpp", [(HIT, 7), (MISS, 0), (HELPER, 0), (MISS_LAMBDA, 2)], 10, 3),
               ("/src/game/effects/spawn.cpp", [(SPAWN, 0)], 4, 0),
               ("/src/game/render/draw/deep/draw.cpp", [(DRAW, 0)], 6, 0)],
              [(HIT, 7, []), (MISS, 0, []), (MISS_LAMBDA, 2, []), (SPAWN, 0, []), (DRAW, 0, [])])

    def test_routines_totals_rooms_and_the_unexecuted(self):
        r = self.report([self.CTEST, self.JOINED])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        rows = {line.split()[0]: line.split()[1:4]
                for line in self.section(r.stdout, "Every written game routine")[1:]}
        # Only the written game routines, each with ctest's and the joined runs' answer.
        self.assertEqual(rows, {
            "0x82000000": ["yes", "yes", "game::fight::Hit"],
            "0x82000010": ["yes", "no", "game::fight::Miss"],
            "0x82000020": ["yes", "no", "game::effects::Spawn"],
            "0x82000030": ["no", "no", "game::render::Draw"],
        })
        totals = "\n".join(self.section(r.stdout, "Totals"))
        self.assertIn("written game routines: 4", totals)
        # Lines are the game files' (the stand-in's 3 are not among them).
        self.assertIn("executed by ctest: 3 of 4 (75.0%); lines 15 of 25 (60.0%)", totals)
        self.assertIn("executed by joined: 1 of 4 (25.0%); lines 3 of 20 (15.0%)", totals)
        self.assertIn("executed by no run (ctest nor joined): 1", totals)
        self.assertIn("second count, by name over the merged profiles: ctest 3, joined 1: agrees", totals)
        rooms = {line.split()[0]: line.split()[1:] for line in self.section(r.stdout, "By room")[1:]}
        # An area's own file is the area's room; a file below a room is the room's.
        self.assertEqual(rooms["game/effects"][:5], ["1", "1", "100.0%", "0", "0.0%"])
        self.assertEqual(rooms["game/fight/hits"][:5], ["2", "2", "100.0%", "1", "50.0%"])
        self.assertEqual(rooms["game/render/draw"][:5], ["1", "0", "0.0%", "0", "0.0%"])
        self.assertEqual(rooms["game/fight/hits"][5:], ["10", "8", "80.0%", "3", "30.0%"])
        self.assertEqual(rooms["game/effects"][5:], ["9", "7", "77.8%", "0", "0.0%"])
        self.assertEqual(rooms["all"][:5], ["4", "3", "75.0%", "1", "25.0%"])
        self.assertEqual(set(rooms), {"game/effects", "game/fight/hits", "game/render/draw", "all"})
        never = self.section(r.stdout, "Executed by no run")
        self.assertEqual([line.split()[1] for line in never], ["game::render::Draw"])
        with open(os.path.join(self.folder, "routines.tsv")) as f:
            tsv = f.read().splitlines()
        self.assertEqual(tsv[0].split("\t"), ["address", "name", "file", "room", "ctest", "joined"])
        self.assertIn("0x82000010\tgame::fight::Miss\tgame/fight/hits/hit.cpp:20\tgame/fight/hits\t1\t0", tsv)

    def test_one_run_set_alone(self):
        r = self.report([self.JOINED])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("executed by no run (joined): 3", r.stdout)
        self.assertEqual(len(self.section(r.stdout, "Executed by no run")), 3)

    def test_a_routine_defined_in_another_file(self):
        # Spawn's function is inline in a header: found there, and said.
        name, records, counts = self.CTEST
        records = [rec if rec[0] != "game/effects/spawn.cpp" else ("game/effects/spawn_inline.h", [(SPAWN, 1)], 4, 4)
                   for rec in records]
        r = self.report([(name, records, counts)])
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("executed by ctest: 3 of 4", r.stdout)
        self.assertIn("game::effects::Spawn  registered game/effects/spawn.cpp:5, defined game/effects/spawn_inline.h",
                      r.stdout)

    def test_a_routine_without_its_function_fails(self):
        # Spawn's function is in two other files, or in none: the first count cannot take it, the second does.
        name, records, counts = self.CTEST
        for others in ([("game/effects/a.h", [(SPAWN, 1)], 4, 4), ("game/effects/b.h", [(SPAWN, 1)], 4, 4)], []):
            with self.subTest(files=len(others)):
                kept = [rec for rec in records if rec[0] != "game/effects/spawn.cpp"] + others
                r = self.report([(name, kept, counts)])
                self.assertEqual(r.returncode, 1)
                self.assertIn("DIFFERS", r.stdout)
                self.assertIn("no function of their name in their file's coverage: 1", r.stdout)
                self.assertIn("0x82000020  game::effects::Spawn  game/effects/spawn.cpp:5", r.stdout)

    def test_counts_that_disagree_fail(self):
        # The profile says Draw was entered, the export says not.
        name, records, counts = self.CTEST
        counts = [c if c[0] != DRAW else (DRAW, 4, [0]) for c in counts]
        r = self.report([(name, records, counts)])
        self.assertEqual(r.returncode, 1)
        self.assertIn("ctest 4: DIFFERS from the totals", r.stdout)
        self.assertIn("game::render::Draw (game/render/draw/deep/draw.cpp) executed False", r.stdout)


if __name__ == "__main__":
    unittest.main()
