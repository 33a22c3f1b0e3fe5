#!/usr/bin/env python3
"""./bench.sh's run of its programs (tools/bench_programs.sh): before each
program a line with its place among them, how many are done and the time the
rest take by the run before, then how long it took; every program's output and
record kept; the summary; a failed program named at the end with exit code 1."""
import os
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "bench_programs.sh")

# A benchmark program that writes one ratio record and echoes its arguments.
PASSING = """#!/bin/sh
for a; do case $a in --ratio_record=*) printf 'ratio\\tBM_A\\tBM_Base\\t2\\t1.5\\n' > "${a#--ratio_record=}";; esac; done
echo "ran with $*"
"""
FAILING = """#!/bin/sh
echo "broke"
exit 3
"""


class BenchProgramsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.programs = []
        for name, text in (("bench_a", PASSING), ("bench_b", FAILING), ("bench_c", PASSING)):
            path = os.path.join(self.folder.name, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
            self.programs.append(path)
        self.results = os.path.join(self.folder.name, "bench", "results")
        self.times = os.path.join(self.folder.name, "bench", "bench_times.tsv")

    def tearDown(self):
        self.folder.cleanup()

    def run_programs(self, *args):
        return subprocess.run(["bash", SCRIPT, self.results, *self.programs, "--", *args], capture_output=True,
                              text=True, timeout=120)

    def progress(self, result):
        return [line for line in result.stdout.splitlines() if line.startswith("== ")]

    def test_each_program_with_its_place_and_the_time_left(self):
        os.makedirs(os.path.dirname(self.times))
        # The run before took 10 min, 1 min and 2 min 5 s; bench_c had none yet in a run before that one.
        with open(self.times, "w") as f:
            f.write("bench_a\t600\nbench_b\t60\nbench_c\t125\nbench_gone\t7\n")
        r = self.run_programs("--x=1")
        self.assertEqual(r.returncode, 1, r.stderr)
        lines = self.progress(r)
        self.assertEqual(lines[0], "== bench_a: program 1 of 3 (0 done, about 13m 05s left)")
        self.assertRegex(lines[1], r"^== bench_a done in \d+s$")
        self.assertEqual(lines[2], "== bench_b: program 2 of 3 (1 done, about 3m 05s left)")
        self.assertRegex(lines[3], r"^== bench_b failed \(exit status 3\) after \d+s$")
        self.assertEqual(lines[4], "== bench_c: program 3 of 3 (2 done, about 2m 05s left)")
        self.assertIn("bench: 1 program(s) failed: bench_b", r.stderr)
        # Each program's output and record, the arguments passed on, and the summary of the records.
        with open(os.path.join(self.results, "bench_a.txt")) as f:
            self.assertIn("ran with --ratio_record=%s/bench_a.ratios.tsv --x=1" % self.results, f.read())
        with open(os.path.join(self.results, "bench_b.txt")) as f:
            self.assertEqual(f.read(), "broke\n")
        self.assertIn("2 pairs: 2 within their goals", r.stdout)
        self.assertTrue(os.path.exists(os.path.join(self.results, "summary.svg")))
        # This run's times replace the ones before; a program not run keeps its own.
        with open(self.times) as f:
            times = dict(line.rstrip("\n").split("\t") for line in f)
        self.assertEqual(sorted(times), ["bench_a", "bench_b", "bench_c", "bench_gone"])
        self.assertLess(int(times["bench_a"]), 600)
        self.assertEqual(times["bench_gone"], "7")

    def test_a_first_run_estimates_from_the_programs_done(self):
        self.programs = [p for p in self.programs if not p.endswith("bench_b")]
        r = self.run_programs()
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = self.progress(r)
        # Nothing to go by before the first program; then the mean of those done.
        self.assertEqual(lines[0], "== bench_a: program 1 of 2 (0 done)")
        self.assertRegex(lines[2], r"^== bench_c: program 2 of 2 \(1 done, about \d+s left\)$")
        self.assertIn("bench: 2 program(s) run in ", r.stdout)

    def test_without_programs_it_says_how_it_is_used(self):
        r = subprocess.run(["bash", SCRIPT, self.results], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 2)
        self.assertIn("usage: tools/bench_programs.sh RESULTS PROGRAM...", r.stderr)


if __name__ == "__main__":
    unittest.main()
