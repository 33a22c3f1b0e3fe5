#!/usr/bin/env python3
"""The benchmarks' shared main: the pairs it must print, and a non-zero exit
with a message for what would otherwise go unseen (a pair whose benchmark is
missing or failed, a counter never set, a benchmark on guest memory without
the function table). Runs bench/checks/ratio_main_check.cpp's program, one
case a filter.

    bench_main_test.py PROGRAM
"""
import subprocess
import sys
import unittest

PROGRAM = None


def run(pattern):
    return subprocess.run(
        [PROGRAM, f"--benchmark_filter={pattern}", "--benchmark_min_time=0.001", "--ratio_rounds=2"],
        capture_output=True,
        text=True,
        timeout=120,
    )


class BenchMainTest(unittest.TestCase):
    def test_the_pairs_print(self):
        result = run("^BM_(Fine|Base|Timed)")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"ratio BM_Fine / BM_Base = \S+ \(median of 2 rounds")
        self.assertRegex(result.stdout, r"ratio BM_Timed/real_time / BM_Base = ")
        self.assertRegex(result.stdout, r"ratio BM_Fine / one 16\.7 ms frame = \S+ .*goal <= 0\.01\)")
        self.assertNotIn("error", result.stderr)

    def test_a_pair_whose_benchmark_is_missing_fails(self):
        result = run("^BM_(Fine|Missing)$")
        self.assertEqual(result.returncode, 1)
        self.assertIn("error: pair BM_Fine / BM_Missing: no benchmark named BM_Missing ran", result.stderr)

    def test_a_failed_benchmark_fails(self):
        result = run("^BM_(Fails|Base)$")
        self.assertEqual(result.returncode, 1)
        self.assertIn("error: benchmark BM_Fails failed: it went wrong", result.stderr)
        self.assertNotIn("no benchmark named", result.stderr)

    def test_a_count_above_its_goal_is_marked_and_a_missing_counter_fails(self):
        result = run("^BM_Counts$")
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stdout, r"count BM_Counts: things = 3 \(the most of 2 rounds; goal <= 2\)  above goal")
        self.assertIn("error: count BM_Counts: other things was not reported", result.stderr)
        self.assertNotIn("things was not reported (", result.stderr.replace("other things", ""))

    def test_a_time_against_its_own_counter_prints_and_a_missing_counter_fails(self):
        # The baseline is the benchmark's counter in seconds per iteration: a spin of ten steps is far below a
        # second, within the goal.
        result = run("^BM_OwnBaseline$")
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stdout, r"ratio BM_OwnBaseline / a second = \S+ \(median of 2 rounds, .*goal <= 0\.5\)\n")
        self.assertIn("error: pair BM_OwnBaseline / no such time: the benchmark sets no counter no such time", result.stderr)
        self.assertNotIn("no benchmark named", result.stderr)

    def test_listing_the_benchmarks_runs_none_and_is_no_fault(self):
        result = subprocess.run([PROGRAM, "--benchmark_list_tests"], capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("BM_Fine\n", result.stdout)
        self.assertNotIn("ratio ", result.stdout)

    def test_guest_memory_without_the_function_table_fails(self):
        result = run("^BM_(NoTable|Base)$")
        self.assertEqual(result.returncode, 1)
        self.assertIn("error: benchmark BM_NoTable ran on guest memory without the function table", result.stderr)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
