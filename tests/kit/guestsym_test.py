#!/usr/bin/env python3
"""Checks that the symbol tool answers from the sources: by address and by
name, for written and pending routines, outside the build and test folders;
and that it finds the project's routines by the other names their
declarations give them."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TOOLS = os.path.join(ROOT, "tools")
GUESTSYM = os.path.join(TOOLS, "guestsym")
sys.path.insert(0, TOOLS)
import gen_function_table  # noqa: E402

TREE = {
    "game/files/par_file.h": "namespace game::files {\nint LoadParFile(int id);\nvoid RequestFileLoadEnd(int task);\n"
                             "void Helper();\n// Ends the queue. Also called DrainQueue and\n// FlushQueue.\n"
                             "void EndQueue(int queue,\n              int flags);  // also known as StopQueue\n"
                             "void Other();  // not also called anything\n"
                             "// Also called Shape::Prepare and PrepareShape: the scratch.\nvoid Prepare();\n}\n",
    "game/files/par_file.cpp": "namespace game::files {\nint LoadParFile(int id) { return id; }\n"
                               "GUEST_ROUTINE_AT(0x822C8198, LoadParFile);\n"
                               "GUEST_PENDING_AT(0x821F7908, RequestFileLoadEnd, (int task), task);\n"
                               "GUEST_PENDING(Helper, ());\nGUEST_ROUTINE_AT(0x822C8400, EndQueue);\n"
                               "GUEST_ROUTINE_AT(0x822C8500, Other);\nGUEST_ROUTINE_AT(0x822C8600, Prepare);\n}\n",
    "stand_ins/xapi/files.cpp": "namespace xapi { void ReadFile(); GUEST_ROUTINE_AT(0x82209BF0, ReadFile); }\n",
    "tests/files/par_test.cpp": "namespace t { void TestOnly(); GUEST_ROUTINE_AT(0x82100000, TestOnly); }\n",
    "build/me/generated/copy.cpp": "namespace t { void Built(); GUEST_ROUTINE_AT(0x82100004, Built); }\n",
}


class GuestSymTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        for name, text in TREE.items():
            path = os.path.join(cls.tmp.name, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def ask(self, *queries):
        run = subprocess.run([sys.executable, GUESTSYM, "--root", self.tmp.name, *queries], capture_output=True,
                             text=True)
        return run.returncode, [line.split() for line in run.stdout.splitlines()], run.stderr

    def test_queries_by_address_and_by_name(self):
        helper = f"0x{gen_function_table.placeholder('game::files::Helper'):08X}"
        cases = [
            ("0x822C8198", ["0x822C8198", "game::files::LoadParFile", "written", "game/files/par_file.cpp:3",
                            "declared", "game/files/par_file.h:2"]),
            ("822c819b", ["0x822C8198", "game::files::LoadParFile", "written", "game/files/par_file.cpp:3",
                          "declared", "game/files/par_file.h:2"]),
            ("LoadParFile", ["0x822C8198", "game::files::LoadParFile", "written", "game/files/par_file.cpp:3",
                             "declared", "game/files/par_file.h:2"]),
            ("files::RequestFileLoadEnd", ["0x821F7908", "game::files::RequestFileLoadEnd", "pending",
                                           "game/files/par_file.cpp:4", "declared", "game/files/par_file.h:3"]),
            ("Helper", [helper, "game::files::Helper", "pending", "game/files/par_file.cpp:5", "declared",
                        "game/files/par_file.h:4"]),
            (helper, [helper, "game::files::Helper", "pending", "game/files/par_file.cpp:5", "declared",
                      "game/files/par_file.h:4"]),
            ("0x82209BF0", ["0x82209BF0", "xapi::ReadFile", "written", "stand_ins/xapi/files.cpp:1"]),
        ]
        for query, line in cases:
            with self.subTest(query):
                code, lines, err = self.ask(query)
                self.assertEqual(code, 0, err)
                self.assertEqual(lines, [line])

    def test_other_names_from_the_declarations_comment(self):
        line = ["0x822C8400", "game::files::EndQueue", "written", "game/files/par_file.cpp:6", "declared",
                "game/files/par_file.h:7"]
        for query in ("DrainQueue", "FlushQueue", "StopQueue", "files::StopQueue", "EndQueue"):
            with self.subTest(query):
                code, lines, err = self.ask(query)
                self.assertEqual((code, lines), (0, [line]), err)
                if query != "EndQueue":
                    self.assertIn(f"is another name of game::files::EndQueue", err)
        line = ["0x822C8600", "game::files::Prepare", "written", "game/files/par_file.cpp:8", "declared",
                "game/files/par_file.h:11"]
        for query in ("Shape::Prepare", "PrepareShape"):
            with self.subTest(query):
                code, lines, err = self.ask(query)
                self.assertEqual((code, lines), (0, [line]), err)
        for query in ("anything", "PrepareShape:"):
            with self.subTest(query):
                code, lines, _ = self.ask(query)
                self.assertEqual((code, lines), (1, []))

    def test_build_and_test_folders_are_not_sources(self):
        for query in ("0x82100000", "TestOnly", "0x82100004", "Built"):
            with self.subTest(query):
                code, lines, _ = self.ask(query)
                self.assertEqual((code, lines), (1, []))

    def test_a_miss_says_what_is_near(self):
        code, _, err = self.ask("0x822C8200")
        self.assertEqual(code, 1)
        self.assertIn("nothing is registered at 0x822C8200", err)
        self.assertIn("game::files::LoadParFile at 0x822C8198 (+0x68)", err)
        code, _, err = self.ask("ParFile")
        self.assertEqual(code, 1)
        self.assertIn("similar: game::files::LoadParFile", err)

    def test_the_pending_list(self):
        code, lines, err = self.ask("--pending")
        self.assertEqual(code, 0, err)
        self.assertEqual(sorted(line[1] for line in lines), ["game::files::Helper", "game::files::RequestFileLoadEnd"])

    def test_usage_is_printed_once(self):
        for args, stream in (((), "stderr"), (("--help",), "stdout")):
            with self.subTest(args=args):
                run = subprocess.run([sys.executable, GUESTSYM, *args], capture_output=True, text=True)
                text = getattr(run, stream)
                self.assertEqual(run.returncode, 2 if not args else 0, run.stderr)
                self.assertTrue(text.startswith("usage: guestsym [--root DIR] QUERY...\n"), text)
                self.assertEqual(text.count("usage:"), 1, text)


# Routines of the project by another name than the code's, and their console
# addresses: names the game's other code knows them by, names given with a
# class (Class::Method), and names that a note quoted, ended with a colon or
# gave a sibling before.
OTHER_NAMES = [
    ("MakeJobTask", 0x820E4FE0),
    ("DrawTimedSpriteTask", 0x82179148),
    ("ConvertPadButtons", 0x821C3138),
    ("GetLeftFighterIndex", 0x821AFE80),
    ("GetBlendChildWeight", 0x822021A0),
    ("CameraSetFocusY", 0x82200700),
    ("CameraGetOffsetZ", 0x82200A18),
    ("SetupStageEffects", 0x8211E6C0),
    ("SphereShape::UpdateWorld", 0x8215C080),
    ("CollisionShape::Destroy", 0x8215C2C0),
    ("GetGroundGridColumn", 0x82128648),
    ("TestFighterAgainstStage", 0x82127D30),
    ("InitEffectGlobalsB", 0x82121F70),
    ("RunOnlineManagerFrame", 0x82188990),
    ("UdpSocketSendTo", 0x822CB948),
    ("StartFrontEndPageA", 0x82141230),
    ("StartFrontEndPageB", 0x82141218),
    ("ShowFighterStatsB", 0x821C7248),
    ("InitGraphicsDevice", 0x821F23B8),
    ("StepSceneKind", 0x821D6C38),
    ("UnpackRecordTables", 0x82174CA0),
    ("SetCharacterObjectSubtitle", 0x82170260),
    ("CombinedShiftRegisterRandom", 0x821FEEC8),
    ("LehmerRandom", 0x821FEE08),
    ("ConstructAchievementCondition3", 0x821E1CA0),
    ("InitAchievementCondition3", 0x821E1CA0),
]


class ProjectOtherNamesTest(unittest.TestCase):
    def test_routines_are_found_by_their_other_names(self):
        queries = [name for name, _ in OTHER_NAMES]
        run = subprocess.run([sys.executable, GUESTSYM, "--root", ROOT, *queries], capture_output=True, text=True)
        answers = [line.split()[0] for line in run.stdout.splitlines()]
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(answers), len(queries), run.stdout + run.stderr)
        for (name, address), answer in zip(OTHER_NAMES, answers):
            with self.subTest(name):
                self.assertEqual(answer, f"0x{address:08X}")


if __name__ == "__main__":
    unittest.main()
