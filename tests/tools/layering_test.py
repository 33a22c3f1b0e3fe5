#!/usr/bin/env python3
"""tools/layering.py: reads the floors and the outside headers from the rule's own section, fails on
an include that climbs a floor or crosses to another room of its floor, on a game file's outside
include the rule does not allow, on a folder on no floor and on an exception that is no longer
needed, and passes a house that keeps the rule (with its exceptions)."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "tools", "layering.py")

RULE = """# Architecture

## Layering

| floor | room |
|---|---|
| 1 | `include/`: the kit |
| 2 | `standins/` |
| 3 | `game/records/` |
| 4 | `game/doors/` |
| 5 | `game/low/` |
| 6 | `game/high/`, `game/side/` |
| 7 | `host/` |

**What game code includes from outside `game/`**: the standard library, the guest kit (`guest/*.h`), the log
(`zuk/log.h`) and the stand-ins' interfaces (`standins/<library>/*.h`), except
`standins/audio/control.h`. Never `runtime/` nor `zuk/cvar.h`.

## The next section

| 9 | `game/low/` |
"""

# A small house that keeps the rule: each file with what it includes.
HOUSE = {
    "include/guest/kit.h": [],
    "include/zuk/log.h": [],
    "include/zuk/cvar.h": [],
    "standins/audio/xaudio2.h": ['"guest/kit.h"'],
    "standins/audio/control.h": [],
    "game/records/record.h": ['"guest/kit.h"'],
    "game/doors/high.h": ['"game/records/record.h"'],
    "game/low/low.cpp": ['"game/doors/high.h"', '"zuk/log.h"', "<cstdint>", "<xmmintrin.h>",
                         '"standins/audio/xaudio2.h"'],
    "game/high/sub/high.h": ['"game/doors/high.h"'],
    "game/high/sub/high.cpp": ['"game/high/sub/high.h"', '"game/low/low.cpp"', '"high.h"'],
    "game/side/side.cpp": ['"game/low/low.cpp"'],
    "host/main.cpp": ['"game/high/sub/high.h"', '"support/fixture.h"', '"zuk/cvar.h"', "<SDL.h>"],
    "tests/support/fixture.h": ['"game/high/sub/high.h"'],
}


def write(root, files):
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("".join(f"#include {i}\n" for i in includes))


def run(root, *args):
    return subprocess.run([sys.executable, SCRIPT, "--root", root, *args], capture_output=True, text=True)


class LayeringTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        write(self.root, HOUSE)
        os.makedirs(os.path.join(self.root, "docs"))
        os.makedirs(os.path.join(self.root, "tools"))
        with open(os.path.join(self.root, "docs", "architecture.md"), "w") as f:
            f.write(RULE)

    def tearDown(self):
        self.folder.cleanup()

    def exceptions(self, *lines):
        with open(os.path.join(self.root, "tools", "layering_exceptions.txt"), "w") as f:
            f.write("# why they climb\n" + "".join(line + "\n" for line in lines))

    def test_a_house_that_keeps_the_rule_passes(self):
        result = run(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("holds", result.stdout)

    def test_each_fault_is_named_with_its_file(self):
        # Each case: the files to add, and the words the failure must hold.
        cases = [
            ("an include that runs up a floor", {"game/low/up.cpp": ['"game/high/sub/high.h"']},
             ["game/low/up.cpp: includes game/high/sub/high.h", "game/low/ (floor 5) to game/high/ (floor 6)",
              "game/doors/"]),
            ("an include across to another room of its floor", {"game/side/across.cpp": ['"game/high/sub/high.h"']},
             ["game/side/across.cpp: includes game/high/sub/high.h"]),
            ("a relative include that runs up", {"game/low/rel.cpp": ['"../high/sub/high.h"']},
             ["game/low/rel.cpp: includes ../high/sub/high.h"]),
            ("an outside room that climbs", {"standins/audio/up.cpp": ['"game/low/low.cpp"']},
             ["standins/audio/up.cpp: includes game/low/low.cpp", "move what it takes"]),
            ("a runtime header in game code", {"runtime/input.h": [], "game/low/input.cpp": ['"runtime/input.h"']},
             ["game/low/input.cpp: includes runtime/input.h, an outside header"]),
            ("a runtime interface the rule leaves out", {"game/low/flags.cpp": ['"zuk/cvar.h"']},
             ["game/low/flags.cpp: includes zuk/cvar.h"]),
            ("a stand-in's own workings", {"game/low/mix.cpp": ['"standins/audio/control.h"']},
             ["game/low/mix.cpp: includes standins/audio/control.h"]),
            ("a host library", {"game/low/window.cpp": ["<SDL.h>"]}, ["game/low/window.cpp: includes SDL.h"]),
            ("a test's header", {"game/low/fixture.cpp": ['"support/fixture.h"']},
             ["game/low/fixture.cpp: includes support/fixture.h"]),
            ("an include of nothing in the tree", {"game/low/gone.cpp": ['"game/low/gone.h"']},
             ["game/low/gone.cpp: includes game/low/gone.h"]),
            ("a folder of game/ on no floor", {"game/new/new.cpp": []}, ["game/new/ stands on no floor"]),
            ("a folder beside game/ on no floor", {"programs/run.cpp": []}, ["programs/ stands on no floor"]),
        ]
        for name, files, words in cases:
            with self.subTest(name):
                with tempfile.TemporaryDirectory() as root:
                    write(root, HOUSE)
                    write(root, files)
                    os.makedirs(os.path.join(root, "docs"))
                    with open(os.path.join(root, "docs", "architecture.md"), "w") as f:
                        f.write(RULE)
                    result = run(root)
                    self.assertEqual(result.returncode, 1, result.stdout)
                    for word in words:
                        self.assertIn(word, result.stderr)

    def test_a_listed_exception_lets_its_include_climb(self):
        write(self.root, {"game/low/up.cpp": ['"game/high/sub/high.h"'], "game/low/input.cpp": ['"runtime/x.h"']})
        self.exceptions("game/low/up.cpp game/high/sub/high.h  # the low room calls up", "game/low/input.cpp runtime/x.h")
        result = run(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("1 pairs of rooms run back up, through 2 listed exceptions", result.stdout)

    def test_an_exception_no_longer_needed_fails_until_it_is_struck(self):
        self.exceptions("game/low/low.cpp game/high/sub/high.h")
        result = run(self.root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("layering_exceptions.txt:2: game/low/low.cpp no longer includes game/high/sub/high.h",
                      result.stderr)
        self.exceptions()
        self.assertEqual(run(self.root).returncode, 0)

    def test_strike_takes_the_lines_no_longer_needed_and_the_comments_left_heading_none(self):
        write(self.root, {"game/low/up.cpp": ['"game/high/sub/high.h"']})
        path = os.path.join(self.root, "tools", "layering_exceptions.txt")
        with open(path, "w") as f:
            f.write("# the list\n\n# low -> high: calls up\ngame/low/up.cpp game/high/sub/high.h\n"
                    "game/low/low.cpp game/high/sub/high.h\n\n# low -> side: gone\ngame/low/low.cpp game/side/side.cpp\n")
        result = run(self.root, "--strike")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("struck 2 exceptions", result.stdout)
        with open(path) as f:
            self.assertEqual(f.read(), "# the list\n\n# low -> high: calls up\ngame/low/up.cpp game/high/sub/high.h\n")

    def test_the_arrows_are_listed_by_pair_with_their_files(self):
        write(self.root, {"game/low/up.cpp": ['"game/high/sub/high.h"'], "game/low/up2.cpp": ['"game/side/side.cpp"'],
                          "game/low/up3.cpp": ['"game/high/sub/high.h"', '"runtime/x.h"'], "runtime/x.h": []})
        result = run(self.root, "--arrows")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "2 pairs of rooms whose includes run back up:")
        self.assertEqual(lines[1], "game/low/ -> game/high/ (2 files)")
        self.assertIn("    game/low/up3.cpp -> game/high/sub/high.h", lines)
        self.assertIn("game/low/ -> game/side/ (1 files)", lines)
        self.assertIn("1 game files include outside headers the rule does not allow:", lines)
        self.assertIn("    game/low/up3.cpp -> runtime/x.h", lines)

    def test_a_rule_without_its_table_or_paragraph_stops_the_check(self):
        for name, text in [("no section", "# Architecture\n"), ("no table", "## Layering\n\nwords\n"),
                           ("no paragraph", "## Layering\n\n| 1 | `include/` |\n")]:
            with self.subTest(name):
                with open(os.path.join(self.root, "docs", "architecture.md"), "w") as f:
                    f.write(text)
                result = run(self.root)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("architecture.md", result.stderr)


class ProjectLayeringTest(unittest.TestCase):
    def test_the_project_keeps_its_rule(self):
        result = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
