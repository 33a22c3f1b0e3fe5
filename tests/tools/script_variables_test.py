#!/usr/bin/env python3
"""The scripts' own ZUK_ variables and the program's flags stay apart: every
ZUK_ variable a script reads (run.sh, test.sh, bench.sh, tools/, .ci/) is
either a flag of the program or listed among the scripts' variables in
runtime/cvar.cpp, which the program passes over when it reads its flags from
the environment; every listed one is read by a script and names no flag."""
import os
import re
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# A variable read or set by a shell script or a Python tool: $ZUK_X, ${ZUK_X...},
# export ZUK_X, ZUK_X=... before a command, os.environ["ZUK_X"] or .get("ZUK_X").
# A CMake option (-DZUK_TESTS=OFF) and a bare mention are not.
READ = re.compile(r"(?:\$\{?|\bexport\s+|environ(?:\.get\(|\[)\s*[\"'])(ZUK_[A-Z0-9_]+)"
                  r"|(?<![-\w$])(ZUK_[A-Z0-9_]+)=")


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def scripts():
    found = [os.path.join(ROOT, name) for name in ("run.sh", "test.sh", "bench.sh")]
    for folder in ("tools", ".ci"):
        path = os.path.join(ROOT, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            full = os.path.join(path, name)
            if os.path.isfile(full) and (name.endswith((".sh", ".py")) or name in ("run", "guestsym")):
                found.append(full)
    return [p for p in found if os.path.isfile(p)]


def variables_read(path):
    return {a or b for a, b in READ.findall(read_text(path))}


def listed_variables():
    source = read_text(os.path.join(ROOT, "runtime", "cvar.cpp"))
    block = re.search(r"kScriptVariables\[\]\s*=\s*\{(.*?)\};", source, re.S)
    assert block, "runtime/cvar.cpp has no kScriptVariables list"
    return re.findall(r'"(ZUK_[A-Z0-9_]+)"', block.group(1))


def is_flag(variable):
    name = variable[len("ZUK_"):].lower()
    pattern = re.compile(r"ZUK_DEFINE_\w+\(\s*%s\s*," % re.escape(name))
    for folder in ("runtime", "host", "standins"):
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for f in files:
                if f.endswith((".cpp", ".h")) and pattern.search(read_text(os.path.join(base, f))):
                    return True
    return False


class ScriptVariablesTest(unittest.TestCase):
    def test_every_variable_a_script_reads_is_listed_or_a_flag(self):
        listed = set(listed_variables())
        self.assertIn("ZUK_JOBS", listed)
        read = {}
        for path in scripts():
            for name in variables_read(path):
                read.setdefault(name, []).append(os.path.relpath(path, ROOT))
        self.assertIn("ZUK_JOBS", read)
        for name, where in sorted(read.items()):
            with self.subTest(variable=name):
                self.assertTrue(name in listed or is_flag(name),
                                "%s (read by %s) is neither a flag nor listed in runtime/cvar.cpp's "
                                "kScriptVariables: the program would report it as an unknown flag"
                                % (name, ", ".join(where)))
        for name in sorted(listed):
            with self.subTest(listed=name):
                self.assertIn(name, read, "%s is listed but no script reads it" % name)
                self.assertFalse(is_flag(name), "%s is listed as a script's variable but is a flag" % name)

    def test_the_reading_finds_variables_and_leaves_cmake_options(self):
        cases = [
            ('jobs=${ZUK_JOBS:-$(nproc)}', {"ZUK_JOBS"}),
            ('export ZUK_PHASE_LOG=$work/phases.log', {"ZUK_PHASE_LOG"}),
            ('/usr/bin/time -o "${ZUK_COST_LOG:-/dev/null}"', {"ZUK_COST_LOG"}),
            ('if [[ -z $ZUK_X ]]; then', {"ZUK_X"}),
            ('os.environ.get("ZUK_Y", "")', {"ZUK_Y"}),
            ('cmake -S . -B build -DZUK_TESTS=OFF -DZUK_BENCH=OFF', set()),
            ('cmake -DZUK_WERROR=$werror -j "${ZUK_JOBS}"', {"ZUK_JOBS"}),
            ('# -Werror (ZUK_WERROR) in CI', set()),
            ('ZUK_JOBS=2 taskset -c 0,1 tools/build_cost.sh', {"ZUK_JOBS"}),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for number, (line, expected) in enumerate(cases):
                with self.subTest(line=line):
                    path = os.path.join(folder, "case_%d.sh" % number)
                    with open(path, "w") as f:
                        f.write(line + "\n")
                    self.assertEqual(variables_read(path), expected)

if __name__ == "__main__":
    unittest.main()
