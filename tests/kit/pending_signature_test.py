#!/usr/bin/env python3
"""Checks that a pending line must agree with its routine's declaration: the
compiler refuses one whose parameters, arguments or namespace differ.

usage: pending_signature_test.py CXX INCLUDE_DIR"""
import os
import subprocess
import sys
import tempfile
import unittest

CXX, INCLUDE = (sys.argv.pop(1), sys.argv.pop(1)) if len(sys.argv) >= 3 else ("c++", "include")

DECLARATIONS = """#include "guest/kit.h"
namespace game::area {
int32_t Reach(GuestPtr<uint32_t> a, int32_t b);
float Weigh(float w);
void Nothing();
}  // namespace game::area
"""


def compile_errors(body):
    """Compiles the declarations and `body`; returns the compiler's errors ('' when it compiles)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "pending.cpp")
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(DECLARATIONS + body + "\n")
        run = subprocess.run([CXX, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-I", INCLUDE, path],
                             capture_output=True, text=True)
        return run.stderr if run.returncode else ""


# What each compiler says of a name it does not know (GCC's words, then clang's).
NOT_DECLARED = ("not declared", "undeclared identifier")


def assert_says(test, messages, errors):
    """Passes when the errors hold one of `messages` (a text, or one text per compiler)."""
    messages = (messages,) if isinstance(messages, str) else messages
    test.assertTrue(any(m in errors for m in messages), f"none of {messages} in:\n{errors}")


class PendingSignatureTest(unittest.TestCase):
    def test_pending_lines_that_match_their_declarations_compile(self):
        self.assertEqual(compile_errors("""namespace game::area {
GUEST_PENDING(Reach, (GuestPtr<uint32_t> a, int32_t b), a, b);
GUEST_PENDING_AT(0x82100000, Weigh, (float w), w);
GUEST_PENDING(Nothing, ());
}"""), "")

    CASES = [
        ("a parameter of another type", "GUEST_PENDING(Reach, (GuestPtr<uint32_t> a, uint32_t b), a, b);", "overloaded"),
        ("a parameter too many", "GUEST_PENDING(Nothing, (int32_t a), a);", "overloaded"),
        ("a routine nobody declared", "GUEST_PENDING(Other, (int32_t a), a);", NOT_DECLARED),
        ("an argument that is no parameter", "GUEST_PENDING(Reach, (GuestPtr<uint32_t> a, int32_t b), a, c);",
         NOT_DECLARED),
        ("an argument left out", "GUEST_PENDING(Reach, (GuestPtr<uint32_t> a, int32_t b), a);",
         ("no matching", "too few arguments")),
        ("arguments in another order", "GUEST_PENDING(Reach, (GuestPtr<uint32_t> a, int32_t b), b, a);",
         ("cannot convert", "no viable conversion")),
        ("a misaligned console address", "GUEST_PENDING_AT(0x82100002, Weigh, (float w), w);", "code word"),
    ]

    def test_pending_lines_that_differ_from_their_declarations_do_not_compile(self):
        for label, line, message in self.CASES:
            with self.subTest(label):
                errors = compile_errors("namespace game::area {\n" + line + "\n}")
                assert_says(self, message, errors)

    def test_a_pending_line_outside_its_routines_namespace_does_not_compile(self):
        errors = compile_errors("namespace game::area::inner {\n"
                                "GUEST_PENDING(Reach, (GuestPtr<uint32_t> a, int32_t b), a, b);\n}")
        self.assertIn("stands in its routine's namespace", errors)


if __name__ == "__main__":
    unittest.main()
