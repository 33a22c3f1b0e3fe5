#!/usr/bin/env python3
"""Checks that the function-table generator finds every registration, in the
right namespace, whatever literals, comments and directives surround it, and
that it stops on registrations it cannot read."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen_function_table.py")


def generate(source):
    """Runs the generator over one source; returns (exit code, {routine: address}, stderr)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "routines.cpp")
        out = os.path.join(tmp, "table.cpp")
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(source)
        run = subprocess.run([sys.executable, GENERATOR, out, path], capture_output=True, text=True)
        table = {}
        if run.returncode == 0:
            with open(out, encoding="utf-8") as fh:
                text = fh.read().split("kGuestRoutineTargets")[0]
            for address, name in re.findall(r"\{0x([0-9A-F]{8}), &::([\w:]+)\}", text):
                table[name.replace("GuestRoutine_", "")] = int(address, 16)
        return run.returncode, table, run.stderr


class NamespaceTest(unittest.TestCase):
    CASES = [
        ("nested blocks",
         "namespace a { namespace b { int F(); GUEST_ROUTINE_AT(0x82100000, F); } }", "a::b::F"),
        ("nested name",
         "namespace a::b {\nint F();\nGUEST_ROUTINE_AT(0x82100000, F);\n}", "a::b::F"),
        ("inline namespace",
         "namespace a { inline namespace v1 { int F(); GUEST_ROUTINE_AT(0x82100000, F); } }", "a::v1::F"),
        ("after a class body",
         "namespace a { struct S { int m() { return 0; } }; int F(); GUEST_ROUTINE_AT(0x82100000, F); }", "a::F"),
        ("braces in strings",
         'namespace a { const char* s = "} {\\"}"; int F(); GUEST_ROUTINE_AT(0x82100000, F); }', "a::F"),
        ("braces in characters",
         "namespace a { char c = '{', d = '}', q = '\\''; int F(); GUEST_ROUTINE_AT(0x82100000, F); }", "a::F"),
        ("braces in comments",
         "namespace a { // }\n/* { \" */ int F(); GUEST_ROUTINE_AT(0x82100000, F); }", "a::F"),
        ("raw string with a quote and a brace",
         'namespace a { const char* r = R"(" {)"; int F(); GUEST_ROUTINE_AT(0x82100000, F); }', "a::F"),
        ("raw string with a closing brace",
         'namespace a { const char* r = R"(" })"; int F(); GUEST_ROUTINE_AT(0x82100000, F); }', "a::F"),
        ("raw string over lines with a delimiter",
         'namespace a {\nconst char* r = u8R"x(\n)" }\n{ "\n)x";\nint F();\nGUEST_ROUTINE_AT(0x82100000, F);\n}',
         "a::F"),
        ("digit separators",
         "namespace a { int n = 1'000; char c = '{'; int F(); GUEST_ROUTINE_AT(0x82100000, F); }", "a::F"),
        ("continued directive",
         "namespace a {\n#define OPEN(x) { \\\n  x\nint F();\nGUEST_ROUTINE_AT(0x82100000, F);\n}", "a::F"),
        ("address forms",
         "namespace a { int F(); GUEST_ROUTINE_AT( 0X8210'0000u ,\n F ); }", "a::F"),
    ]

    def test_registrations_land_in_their_namespace(self):
        for label, source, qualified in self.CASES:
            with self.subTest(label):
                code, table, err = generate(source)
                self.assertEqual(code, 0, err)
                self.assertEqual(table, {qualified: 0x82100000})

    def test_registrations_inside_literals_are_not_registrations(self):
        code, table, err = generate('namespace a { const char* s = R"(GUEST_ROUTINE(G))"; '
                                    '/* GUEST_ROUTINE(H) */ int F(); GUEST_ROUTINE(F); }')
        self.assertEqual(code, 0, err)
        self.assertEqual(list(table), ["a::F"])


class RefusalTest(unittest.TestCase):
    CASES = [
        ("address that is not a literal", "namespace a { int F(); GUEST_ROUTINE_AT(kAddress, F); }", "number literal"),
        ("address in parentheses", "namespace a { int F(); GUEST_ROUTINE_AT((0x82100000), F); }", ""),
        ("qualified name", "namespace a { int F(); GUEST_ROUTINE_AT(0x82100000, b::F); }", "names one routine"),
        ("inside a block", "namespace a { struct S { GUEST_ROUTINE(F); }; }", "namespace scope"),
        ("anonymous namespace", "namespace { int F(); GUEST_ROUTINE(F); }", "anonymous"),
        ("misaligned address", "int F(); GUEST_ROUTINE_AT(0x82100002, F);", "cannot be"),
        ("one address twice", "int F(); int G(); GUEST_ROUTINE_AT(0x82100000, F); GUEST_ROUTINE_AT(0x82100000, G);",
         "twice"),
        ("one name twice", "namespace a { GUEST_ROUTINE(F); } namespace a { GUEST_ROUTINE(F); }", "twice"),
    ]

    def test_unreadable_or_conflicting_registrations_stop_the_build(self):
        for label, source, message in self.CASES:
            with self.subTest(label):
                code, _, err = generate(source)
                self.assertNotEqual(code, 0)
                self.assertIn(message, err)


class PlaceholderTest(unittest.TestCase):
    def test_placeholders_are_stable_and_outside_the_image(self):
        _, one, _ = generate("namespace a { GUEST_ROUTINE(F); }")
        _, two, _ = generate("namespace a { GUEST_ROUTINE(F); GUEST_ROUTINE(G); GUEST_ROUTINE_AT(0x82100000, H); }")
        self.assertEqual(one["a::F"], two["a::F"])
        for address in (two["a::F"], two["a::G"]):
            self.assertTrue(0x90000000 <= address < 0xA0000000 and address % 4 == 0, hex(address))


if __name__ == "__main__":
    unittest.main()
