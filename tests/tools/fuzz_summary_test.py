#!/usr/bin/env python3
"""tools/fuzz.sh's reading of its runs: a row and a table line for every
harness whatever state its log is in (clean, a finding, a failure without a
finding file, still running, no log, an empty or cut log), and the harnesses a
change reaches through the compiler's dependency lists."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
SUMMARY = os.path.join(TOOLS, "fuzz_summary.py")
CHANGED = os.path.join(TOOLS, "fuzz_changed.py")

STATS = (
    "INFO: Seed: 1\n"
    "#2\tINITED cov: 40 ft: 41 corp: 3/60b exec/s: 0 rss: 50Mb\n"
    "#900\tNEW    cov: 97 ft: 179 corp: 43/3656b lim: 4 exec/s: 90 rss: 185Mb L: 3/9 MS: 1 ChangeBit-\n"
)


class FuzzSummaryTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.logs = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, log=None, status=None):
        if log is not None:
            with open(os.path.join(self.logs, name + ".log"), "w") as f:
                f.write(log)
        if status is not None:
            with open(os.path.join(self.logs, name + ".status"), "w") as f:
                f.write(status)

    def run_summary(self, *args):
        return subprocess.run([sys.executable, SUMMARY, *args], capture_output=True, text=True)

    def test_every_state_gets_its_row_and_the_table_goes_on(self):
        unit = os.path.join(self.logs, "crash-abc")
        with open(unit, "w") as f:
            f.write("x")
        self.write("clean", STATS + "Done 1000 runs in 150 second(s)\nstat::number_of_executed_units: 123456\n", "0")
        self.write("crashed", STATS + "==1==ERROR: AddressSanitizer: SEGV on unknown address\n"
                   "artifact_prefix='x'; Test unit written to %s\n" % unit, "1")
        self.write("gone_unit", STATS + "Test unit written to %s\n" % os.path.join(self.logs, "oom-1"), "1")
        self.write("no_finding", STATS, "1")  # an exit without a finding file
        self.write("signalled", "", "137")  # an empty log
        self.write("running", STATS)  # no status yet
        self.write("no_log", None, "0")
        self.write("garbled", "#12 pulse cov:", "what")  # a cut line, a broken status
        names = ["clean", "crashed", "gone_unit", "no_finding", "signalled", "running", "no_log", "garbled"]
        result = self.run_summary("table", self.logs, *names)
        self.assertEqual(result.returncode, 1, result.stderr)
        rows = {line.split()[0]: line for line in result.stdout.splitlines() if line and not line[0].isspace()}
        for name in names:
            self.assertIn(name, rows, result.stdout)
        self.assertRegex(rows["clean"], r"^clean\s+123456\s+97\s+179\s+43/3656b\s+185\s+clean$")
        self.assertRegex(rows["crashed"], r"\s900\s.*FOUND crash$")
        self.assertIn("    ==1==ERROR: AddressSanitizer: SEGV", result.stdout)
        self.assertTrue(rows["gone_unit"].endswith("FOUND out of memory, its file is missing"))
        self.assertTrue(rows["no_finding"].endswith("FOUND exit status 1, no finding file"))
        self.assertRegex(rows["signalled"], r"^signalled\s+-\s+-\s+-\s+-\s+-\s+FOUND signal 9, no finding file$")
        self.assertTrue(rows["running"].endswith("NOT FINISHED"))
        self.assertTrue(rows["no_log"].endswith("NO LOG"))
        self.assertIn("UNKNOWN (status file reads 'what')", rows["garbled"])
        self.assertIn("fuzz: 7 of 8 harnesses not clean", result.stdout)

    def test_all_clean_and_a_progress_row(self):
        self.write("a", STATS, "0")
        self.write("b", STATS, "0")
        result = self.run_summary("table", self.logs, "a", "b")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("fuzz: all 2 harnesses clean", result.stdout)
        row = self.run_summary("row", self.logs, "a")
        self.assertEqual(row.returncode, 0)
        self.assertRegex(row.stdout, r"^a\s+clean\s+900 execs  cov 97\s+ft 179\s+corpus 43/3656b\s*$")

    def test_a_bad_command_line_is_refused(self):
        self.assertEqual(self.run_summary("sum").returncode, 2)


# A dependency list as `ninja -t deps` prints it: paths relative to the build
# folder or absolute, the system's headers and generated files among them.
DEPS = """\
fuzz/CMakeFiles/libfuzzer_alpha.dir/alpha_fuzz.cpp.o: #deps 4, deps mtime 1 (VALID)
    ../../fuzz/alpha_fuzz.cpp
    ../../game/a/reader.h
    ../../include/guest/memory.h
    /usr/include/stdio.h

fuzz/CMakeFiles/libfuzzer_beta.dir/beta_fuzz.cpp.o: #deps 2, deps mtime 1 (VALID)
    ../../fuzz/beta_fuzz.cpp
    ../../game/b/other.h

CMakeFiles/game.dir/game/a/reader.cpp.o: #deps 4, deps mtime 1 (VALID)
    CMakeFiles/game.dir/cmake_pch.hxx
    ROOT/game/a/reader.cpp
    ROOT/game/a/reader.h
    ROOT/game/c/helper.h

CMakeFiles/game.dir/game/c/helper.cpp.o: #deps 2, deps mtime 1 (VALID)
    ROOT/game/c/helper.cpp
    ROOT/game/c/helper.h

CMakeFiles/game.dir/game/b/other.cpp.o: #deps 2, deps mtime 1 (VALID)
    ROOT/game/b/other.cpp
    ROOT/game/b/other.h

CMakeFiles/game.dir/game/d/unused.cpp.o: #deps 2, deps mtime 1 (VALID)
    ROOT/game/d/unused.cpp
    ROOT/include/guest/memory.h

CMakeFiles/game.dir/game/e/elsewhere.cpp.o: #deps 2, deps mtime 1 (VALID)
    ROOT/game/e/elsewhere.cpp
    ROOT/game/e/detail.h

CMakeFiles/game.dir/generated/function_table.cpp.o: #deps 1, deps mtime 1 (VALID)
    generated/function_table.cpp
"""

# The objects' symbols as `nm -A -g` prints them: beta calls a routine defined in
# a source whose name no header of beta's shares; the function table names all.
SYMBOLS = """fuzz/CMakeFiles/libfuzzer_beta.dir/beta_fuzz.cpp.o:                 U _Z9Elsewherev
fuzz/CMakeFiles/libfuzzer_beta.dir/beta_fuzz.cpp.o:0000000000000000 T LLVMFuzzerTestOneInput
CMakeFiles/game.dir/game/e/elsewhere.cpp.o:0000000000000010 T _Z9Elsewherev
CMakeFiles/game.dir/game/e/elsewhere.cpp.o:                 U _Z6Unusedv
CMakeFiles/game.dir/game/d/unused.cpp.o:0000000000000000 T _Z6Unusedv
CMakeFiles/game.dir/game/d/unused.cpp.o:0000000000000000 W _Z6Inlinev
CMakeFiles/game.dir/generated/function_table.cpp.o:                 U _Z6Unusedv
"""


class FuzzChangedTest(unittest.TestCase):
    def reached(self, *changed):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "build", "fuzz"))
            deps = os.path.join(root, "deps.txt")
            with open(deps, "w") as f:
                f.write(DEPS.replace("ROOT", root))
            symbols = os.path.join(root, "symbols.txt")
            with open(symbols, "w") as f:
                f.write(SYMBOLS)
            result = subprocess.run([sys.executable, CHANGED, "--build", "build/fuzz", "--deps", deps, "--symbols",
                                     symbols, "--root", root, *changed], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            return result.stdout.split()

    def test_a_change_reaches_the_harnesses_whose_code_holds_it(self):
        cases = [
            (["fuzz/alpha_fuzz.cpp"], ["alpha"]),
            (["game/a/reader.h"], ["alpha"]),
            (["game/a/reader.cpp"], ["alpha"]),  # behind a header the harness includes
            (["game/c/helper.cpp"], ["alpha"]),  # behind a header the reader includes
            (["game/b/other.cpp", "game/a/reader.cpp"], ["alpha", "beta"]),
            (["game/d/unused.cpp"], []),  # includes the kit; only what beta calls calls it
            (["game/e/elsewhere.cpp"], ["beta"]),  # what beta's own object calls
            (["game/e/detail.h"], ["beta"]),
            (["include/guest/memory.h"], ["alpha"]),
            (["fuzz/corpus/beta/seed-1"], ["beta"]),
            (["docs/architecture.md"], []),
            (["fuzz/CMakeLists.txt"], ["alpha", "beta"]),
            (["cmake/ZukTargets.cmake"], ["alpha", "beta"]),
            (["CMakeLists.txt"], ["alpha", "beta"]),
            (["tests/CMakeLists.txt"], []),  # the test build's own
            ([], []),
        ]
        for changed, want in cases:
            with self.subTest(changed=changed):
                self.assertEqual(self.reached(*changed), want)


if __name__ == "__main__":
    unittest.main()
