#!/usr/bin/env python3
"""The benchmark summary: one row per pair with its rounds, median, goal and
verdict, one row per count with its rounds, most and goal, a bar a pair in
the picture, and a clear refusal of a broken record."""
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

SUMMARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "bench_summary.py")


def run(folder):
    return subprocess.run([sys.executable, SUMMARY, folder], capture_output=True, text=True)


class BenchSummaryTest(unittest.TestCase):
    def test_table_and_picture(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "bench_a.ratios.tsv"), "w") as f:
                f.write("ratio\tBM_Fast\tBM_Base\t2\t1.5\t1.25\t1.75\n")  # within: median 1.50
                f.write("ratio\tBM_Slow\tBM_Base\t1.5\t2.5\t2.25\n")  # above: median 2.38
                f.write("count\tBM_Frame\tallocations per frame\t0\t0\t0\n")  # within: most 0
                f.write("count\tBM_Build\tallocations per build\t5\t5\t6\n")  # above: most 6
            with open(os.path.join(folder, "bench_b.ratios.tsv"), "w") as f:
                f.write("ratio\tBM_Info\tone 16.7 ms frame\t0\t0.004\n")  # no goal
            result = run(folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            rows = {line.split()[1]: line for line in result.stdout.splitlines() if line.startswith("bench_")}
            self.assertRegex(rows["BM_Fast"], r"1\.50 1\.25 1\.75\s+1\.50\s+<= 2\.00\s+within$")
            self.assertRegex(rows["BM_Slow"], r"2\.50 2\.25\s+2\.38\s+<= 1\.50\s+above$")
            self.assertRegex(rows["BM_Info"], r"BM_Info / one 16\.7 ms frame\s+0\.004\s+0\.004\s+-\s+no goal$")
            self.assertRegex(rows["BM_Frame:"], r"BM_Frame: allocations per frame\s+0 0\s+most 0\s+<= 0\s+within$")
            self.assertRegex(rows["BM_Build:"], r"5 6\s+most 6\s+<= 5\s+above$")
            self.assertIn("3 pairs: 1 within their goals, 1 above, 1 without a goal", result.stdout)
            self.assertIn("2 counts: 1 within their goals, 1 above", result.stdout)
            with open(os.path.join(folder, "summary.txt")) as f:
                self.assertEqual(f.read(), result.stdout[: result.stdout.index("summary: ")])
            svg = ElementTree.parse(os.path.join(folder, "summary.svg")).getroot()
            ns = "{http://www.w3.org/2000/svg}"
            bars = [r for r in svg.iter(ns + "rect") if r.find(ns + "title") is not None]
            self.assertEqual([b.get("fill") for b in bars], ["#4a9a4a", "#c84040", "#999"])
            goals = [line for line in svg.iter(ns + "line") if line.get("stroke") == "black"]
            self.assertEqual(len(goals), 2)

    def test_frame_lines_give_each_frame_steps_shares(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "bench_fight_frame.ratios.tsv"), "w") as f:
                f.write("ratio\tBM_Fight\tone 16.7 ms frame\t0.06\t0.005\t0.006\n")
                f.write("count\tBM_Fight\tmedian frame share\t0.06\t0.005\t0.007\n")
                f.write("count\tBM_Fight\tp99 frame share\t0.12\t0.11\t0.13\n")
                f.write("count\tBM_Hash\tpass kernel share\t1\t0.2\t0.25\n")
                f.write("count\tBM_Fight\tallocations per frame\t0\t0\t0\n")
            with open(os.path.join(folder, "bench_other.ratios.tsv"), "w") as f:
                f.write("count\tBM_Other\tallocations per frame\t0\t0\n")
                f.write("count\tBM_Other\thost allocations per frame\t0\t0\n")
            with open(os.path.join(folder, "bench_road_frames.ratios.tsv"), "w") as f:
                f.write("count\tBM_Title\tmedian frame share\t0.06\t0.003\t0.002\n")
                f.write("count\tBM_Title\tp99 frame share\t0.12\t0.01\t0.02\n")
                f.write("count\tBM_Title\thost allocations per frame\t0\t0.05\t0\n")
                f.write("count\tBM_Title\tguest allocations per frame\t0\t0\t0\n")
                f.write("count\tBM_Title\tloading frames\t-1\t0\t0\n")
                f.write("count\tBM_Pick\tmedian frame share\t0.06\t0.004\n")
                f.write("count\tBM_Pick\thost allocations per frame\t0\t0\n")
                f.write("count\tBM_Pick\tguest allocations per frame\t0\t0\n")
                f.write("count\tBM_Pick\tloading frames\t-1\t96\n")
                f.write("count\tBM_Pick\thost allocations per loading frame\t-1\t0.333333\n")
                f.write("count\tBM_Pick\tguest allocations per loading frame\t-1\t0.583333\n")
                f.write("count\tBM_Pick\tloading median frame share\t-1\t0.0312\n")
                f.write("count\tBM_Pick\tloading p99 frame share\t-1\t0.389\n")
            result = run(folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.splitlines()
            at = lines.index("Frame steps (CPU time per frame as a share of a 16.7 ms frame, the most of the rounds):")
            self.assertEqual(
                lines[at + 1],
                "  bench_fight_frame: BM_Fight: median 0.007 (<= 0.06, within), p99 0.13 (<= 0.12, above)",
            )
            self.assertEqual(lines[at + 2], "  bench_fight_frame: BM_Hash: kernel share 0.25 (<= 1.00, within)")
            # A benchmark's allocations per frame on the host and the guest heap join its frame line.
            self.assertEqual(
                lines[at + 3],
                "  bench_road_frames: BM_Title: median 0.003 (<= 0.06, within), p99 0.02 (<= 0.12, within), "
                "host allocations 0.05 (<= 0, above), guest allocations 0 (<= 0, within)",
            )
            # A benchmark that sets its loading frames apart shows them after its allocations, with their
            # times' shares, with why beneath.
            self.assertEqual(
                lines[at + 4],
                "  bench_road_frames: BM_Pick: median 0.004 (<= 0.06, within), "
                "host allocations 0 (<= 0, within), guest allocations 0 (<= 0, within), "
                "loading frames 96: host per loading frame 0.33, guest per loading frame 0.58, "
                "loading median 0.0312, loading p99 0.39",
            )
            self.assertTrue(lines[at + 5].startswith("  (why the loading frames allocate: "), lines[at + 5])
            self.assertTrue(lines[at + 6].startswith("summary: "), lines[at + 6])
            self.assertNotIn("BM_Other:", "\n".join(lines[at:]))
            # Counts kept for reading have no goal in the table.
            table = lines[:at]
            row = next(line for line in table if "BM_Pick: loading frames" in line)
            self.assertRegex(row, r"most 96\s+-\s+no goal$")
            self.assertTrue(any(", 6 without a goal" in line for line in table))
            with open(os.path.join(folder, "summary.txt")) as f:
                self.assertIn(lines[at + 1], f.read())
        # Without frame counts there is no such part.
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "bench_a.ratios.tsv"), "w") as f:
                f.write("count\tBM_Frame\tallocations per frame\t0\t0\n")
            self.assertNotIn("Frame steps", run(folder).stdout)

    def test_a_pair_with_a_floor_shows_it_beneath(self):
        # The task runner's pair against the host walk has the bare guest walk as its floor: its median and
        # rounds are printed beneath the pair's row, then why the goal is beyond reach. A pair without a floor,
        # or whose floor was not recorded, has nothing beneath it.
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "bench_task.ratios.tsv"), "w") as f:
                f.write("ratio\tBM_RunTaskList\tBM_HostListWalk\t2\t6.5\t7\t6\n")
                f.write("ratio\tBM_RunTaskList\tBM_GuestDispatchWalk\t1.5\t2.8\t3\n")
                f.write("ratio\tBM_GuestDispatchWalk\tBM_HostListWalk\t0\t2.5\t2.75\t2.25\n")
            result = run(folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.splitlines()
            at = next(i for i, line in enumerate(lines) if "BM_RunTaskList / BM_HostListWalk" in line)
            self.assertRegex(lines[at], r"6\.50\s+<= 2\.00\s+above$")
            self.assertEqual(lines[at + 1], "    floor BM_GuestDispatchWalk / BM_HostListWalk: 2.50 (2.50 2.75 2.25)")
            self.assertTrue(lines[at + 2].startswith("    why the goal is beyond reach: the bare walk"), lines[at + 2])
            self.assertTrue(lines[at + 3].startswith("bench_task"), lines[at + 3])
            self.assertNotIn("floor BM_GuestRunnerFloor", result.stdout)
            self.assertIn("3 pairs: 0 within their goals, 2 above, 1 without a goal", result.stdout)
        # A pair within its goal keeps its floor beneath it for reading, saying what the work costs at its least.
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "bench_task.ratios.tsv"), "w") as f:
                f.write("ratio\tBM_RunTaskList\tBM_HostListWalk\t2\t1.5\t1.6\t1.4\n")
                f.write("ratio\tBM_GuestDispatchWalk\tBM_HostListWalk\t0\t1.2\t1.3\t1.1\n")
            lines = run(folder).stdout.splitlines()
            at = next(i for i, line in enumerate(lines) if "BM_RunTaskList / BM_HostListWalk" in line)
            self.assertRegex(lines[at], r"<= 2\.00\s+within$")
            self.assertTrue(lines[at + 2].startswith("    the work at its least: the bare walk"), lines[at + 2])

    def test_every_floor_names_a_pair_beside_the_same_baseline(self):
        # A floor is read against its pair's median: both divide by the same baseline, and each says why.
        sys.path.insert(0, os.path.dirname(SUMMARY))
        try:
            import bench_summary
        finally:
            sys.path.pop(0)
        for (program, candidate, baseline), (floor, floor_baseline, why) in bench_summary.FLOORS.items():
            with self.subTest(pair=f"{program}: {candidate} / {baseline}"):
                self.assertTrue(program.startswith("bench_"))
                self.assertEqual(floor_baseline, baseline)
                self.assertNotEqual(floor, candidate)
                self.assertTrue(why and "\n" not in why)
                # Both pairs are declared by the program's source, as its ratio records will name them.
                source = os.path.join(os.path.dirname(SUMMARY), "..", "bench", program[len("bench_") :] + "_bench.cpp")
                with open(source) as f:
                    declared = "".join(f.read().split())
                for pair in ((candidate, baseline), (floor, floor_baseline)):
                    self.assertIn("ZUK_BENCH_RATIO(%s,%s," % pair, declared)

    def test_long_labels_are_drawn_whole(self):
        # The margin before the bars holds each label whole, at the most a character of the labels' font
        # takes across (0.62 em at 11 px); only a label past 120 characters is cut, whole in the bar's tooltip.
        long_pair = ("BM_FighterStepsTyped/real_time/threads:1/iterations:100", "BM_FighterStepsNative/real_time")
        huge = "BM_" + "x" * 200
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "bench_fighter_steps.ratios.tsv"), "w") as f:
                f.write("ratio\t%s\t%s\t2\t1.5\n" % long_pair)
                f.write("ratio\tBM_Short\tBM_Base\t2\t1.5\n")
                f.write("ratio\t%s\tBM_Base\t2\t1.5\n" % huge)
            result = run(folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            svg = ElementTree.parse(os.path.join(folder, "summary.svg")).getroot()
            ns = "{http://www.w3.org/2000/svg}"
            labels = [t for t in svg.iter(ns + "text") if t.get("text-anchor") == "end"]
            self.assertEqual(labels[0].text, "bench_fighter_steps: %s / %s" % long_pair)
            self.assertEqual(labels[1].text, "bench_fighter_steps: BM_Short / BM_Base")
            self.assertEqual(len(labels[2].text), 120)
            self.assertTrue(labels[2].text.endswith("..."))
            for label in labels:
                with self.subTest(label=label.text):
                    self.assertGreaterEqual(float(label.get("x")) - 0.62 * 11 * len(label.text), 0)
            bars = [r for r in svg.iter(ns + "rect") if r.find(ns + "title") is not None]
            self.assertEqual(float(bars[0].get("x")), float(labels[0].get("x")) + 6)
            self.assertIn(huge, bars[2].find(ns + "title").text)
            self.assertGreaterEqual(float(svg.get("width")), float(bars[0].get("x")) + float(bars[0].get("width")))

    def test_a_broken_record_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "bench_a.ratios.tsv"), "w") as f:
                f.write("ratio\tBM_Fast\tBM_Base\t2\t1.5\n")
                f.write("ratio\tBM_Fast\tBM_Base\tnot-a-goal\t1.5\n")
            result = run(folder)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("bench_a.ratios.tsv:2: not a ratio or count record", result.stderr)

    def test_a_record_of_an_unknown_kind_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "bench_a.ratios.tsv"), "w") as f:
                f.write("BM_Fast\tBM_Base\t2\t1.5\n")  # the kind missing
            result = run(folder)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("bench_a.ratios.tsv:1: not a ratio or count record", result.stderr)


if __name__ == "__main__":
    unittest.main()
