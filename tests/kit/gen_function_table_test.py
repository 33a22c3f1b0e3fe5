#!/usr/bin/env python3
"""Checks that the function-table generator finds every registration, in the
right namespace, whatever literals, comments and directives surround it; that
it stops on registrations it cannot read or that conflict, and on alias
declarations of routines, on a routine of the game outside its folder's
namespace, and on a second name for a data address or a constant inside a
declared record; that a pinned routine keeps its first placeholder address;
and that it lists every routine, pending ones with where they are declared."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
GENERATOR = os.path.join(TOOLS, "gen_function_table.py")
sys.path.insert(0, TOOLS)
import gen_function_table  # noqa: E402  (for its placeholder function)


class Result:
    def __init__(self, run, tmp):
        self.code, self.err, self.out = run.returncode, run.stderr, run.stdout
        self.table, self.targets, self.symbols, self.pending = {}, {}, [], None
        self.pending_names = []  # (address, name) of kGuestPendingRoutines, in its order
        if run.returncode:
            return
        with open(os.path.join(tmp, "table.cpp"), encoding="utf-8") as fh:
            table, targets = fh.read().split("kGuestRoutineTargets")
        targets, pending_names = targets.split("kGuestPendingRoutines")
        for address, name in re.findall(r'\{0x([0-9A-F]{8}), "([\w:]+)"\}', pending_names):
            self.pending_names.append((int(address, 16), name))
        for address, name in re.findall(r"\{0x([0-9A-F]{8}), &::([\w:]+)\}", table):
            self.table[name.replace("GuestRoutine_", "")] = int(address, 16)
        for address, name in re.findall(r"\{0x([0-9A-F]{8}), &::([\w:]+)\}", targets):
            self.targets[name.replace("GuestRoutineTarget_", "")] = int(address, 16)
        with open(os.path.join(tmp, "table_symbols.txt"), encoding="utf-8") as fh:
            self.symbols = [line.split() for line in fh if not line.startswith("#")]
        if os.path.exists(os.path.join(tmp, "pending.txt")):
            with open(os.path.join(tmp, "pending.txt"), encoding="utf-8") as fh:
                self.pending = fh.read()


def generate(source, files=None, options=()):
    """Runs the generator over `source` (routines.cpp) and `files` ({name: text},
    headers included) in one folder; returns a Result (exit code, stderr and
    stdout, the table and targets as {routine: address}, the symbol lines split
    into fields, the pending list's text)."""
    with tempfile.TemporaryDirectory() as tmp:
        files = dict(files or {})
        if source is not None:
            files["routines.cpp"] = source
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(tmp, name)), exist_ok=True)
            with open(os.path.join(tmp, name), "w", encoding="utf-8") as fh:
                fh.write(text)
        run = subprocess.run([sys.executable, GENERATOR, *options, "--root", tmp, "--pending-list",
                              os.path.join(tmp, "pending.txt"), os.path.join(tmp, "table.cpp")] +
                             [os.path.join(tmp, name) for name in files], capture_output=True, text=True)
        return Result(run, tmp)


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
                r = generate(source)
                code, table, err = r.code, r.table, r.err
                self.assertEqual(code, 0, err)
                self.assertEqual(table, {qualified: 0x82100000})

    def test_registrations_inside_literals_are_not_registrations(self):
        r = generate('namespace a { const char* s = R"(GUEST_ROUTINE(G))"; '
                     '/* GUEST_ROUTINE(H) */ int F(); GUEST_ROUTINE(F); }')
        code, table, err = r.code, r.table, r.err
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
                r = generate(source)
                code, err = r.code, r.err
                self.assertNotEqual(code, 0)
                self.assertIn(message, err)


class PlaceholderTest(unittest.TestCase):
    def test_placeholders_are_stable_and_outside_the_image(self):
        one = generate("namespace a { GUEST_ROUTINE(F); }").table
        two = generate("namespace a { GUEST_ROUTINE(F); GUEST_ROUTINE(G); GUEST_ROUTINE_AT(0x82100000, H); }").table
        self.assertEqual(one["a::F"], two["a::F"])
        for address in (two["a::F"], two["a::G"]):
            self.assertTrue(0x90000000 <= address < 0xA0000000 and address % 4 == 0, hex(address))


HEADER = """#pragma once
namespace a {
int F(int x);
void Reset();
int G(int x);
}  // namespace a
"""


def colliding_names():
    """Two routine names of namespace `a` whose placeholder addresses are one."""
    seen = {}
    n = 0
    while True:
        name = f"R{n}"
        address = gen_function_table.placeholder(f"a::{name}")
        if address in seen:
            return seen[address], name
        seen[address] = name
        n += 1


class PendingTest(unittest.TestCase):
    def test_pending_routines_have_targets_but_no_table_entries(self):
        r = generate("namespace a {\nGUEST_PENDING_AT(0x82100000, F, (int x), x);\nGUEST_PENDING(Reset, ());\n"
                     "int G(int x) { return x; }\nGUEST_ROUTINE(G);\n}", {"routines.h": HEADER})
        self.assertEqual(r.code, 0, r.err)
        self.assertEqual(list(r.table), ["a::G"])
        self.assertEqual(r.targets["a::F"], 0x82100000)
        self.assertEqual(r.targets["a::Reset"], gen_function_table.placeholder("a::Reset"))
        self.assertEqual(r.targets["a::G"], r.table["a::G"])
        # The runtime's list of pending routines by name, in address order.
        self.assertEqual(r.pending_names, sorted([(0x82100000, "a::F"),
                                                  (gen_function_table.placeholder("a::Reset"), "a::Reset")]))

    def test_a_placeholder_is_the_same_whether_the_routine_is_pending_or_written(self):
        pending = generate("namespace a { GUEST_PENDING(F, (int x), x); GUEST_ROUTINE(G); }", {"routines.h": HEADER})
        written = generate("namespace a { GUEST_ROUTINE(F); GUEST_ROUTINE(G); }")
        self.assertEqual(pending.code, 0, pending.err)
        self.assertEqual(pending.targets["a::F"], written.table["a::F"])
        self.assertEqual(pending.targets["a::G"], written.table["a::G"])
        self.assertEqual(written.table["a::F"], gen_function_table.placeholder("a::F"))

    def test_the_symbol_list_has_every_routine_and_where_pending_ones_are_declared(self):
        r = generate("namespace a {\nGUEST_PENDING_AT(0x82100000, F, (int x), x);\n\nGUEST_ROUTINE_AT(0x82100010, G);\n}",
                     {"routines.h": HEADER})
        self.assertEqual(r.code, 0, r.err)
        self.assertEqual(r.symbols, [
            ["0x82100000", "a::F", "pending", "routines.cpp:2", "declared", "routines.h:3"],
            ["0x82100010", "a::G", "written", "routines.cpp:4"],
        ])
        self.assertIn(".  a::F  0x82100000  routines.h:3", r.pending)
        self.assertIn("1 routine pending", r.out)

    def test_a_declaration_in_another_area_does_not_count(self):
        files = {
            "game/files/routines.cpp": "namespace a { GUEST_PENDING(F, (int x), x); }",
            "game/input/routines.h": HEADER,
        }
        r = generate(None, files)
        self.assertNotEqual(r.code, 0)
        self.assertIn("no header of its area", r.err)

    def test_the_declaration_is_found_in_the_areas_folder_and_namespace(self):
        files = {
            "area/part/routines.cpp": "namespace a { GUEST_PENDING(F, (int x), x); }",
            "area/other.h": "namespace b { int F(int x); }\nnamespace a {\nstruct S { int F(int x); };\n"
                            "int F(int x);\n}",
        }
        r = generate(None, files)
        self.assertEqual(r.code, 0, r.err)
        self.assertEqual(r.symbols[0][-1], "area/other.h:4")
        self.assertIn("area/part  a::F", r.pending)

    def test_the_declaration_is_found_in_the_areas_door(self):
        # A routine that lower rooms call is declared in its area's door alone; another area's door does not count.
        files = {
            "game/fight/motion/routines.cpp": "namespace a { GUEST_PENDING(F, (int x), x); GUEST_PENDING(G, (int x), x); }",
            "game/fight/motion/routines.h": '#include "game/doors/fight.h"\nnamespace a { int G(int x); }',
            "game/doors/fight.h": "namespace a {\nint F(int x);\n}",
            "game/doors/flow.h": "namespace a {\nint F(int x);\n}",
        }
        r = generate(None, files)
        self.assertEqual(r.code, 0, r.err)
        self.assertEqual({row[1]: row[-1] for row in r.symbols},
                         {"a::F": "game/doors/fight.h:2", "a::G": "game/fight/motion/routines.h:2"})
        del files["game/doors/fight.h"]
        r = generate(None, files)
        self.assertNotEqual(r.code, 0)
        self.assertIn("no header of its area", r.err)


class PendingRefusalTest(unittest.TestCase):
    A, B = colliding_names()
    CASES = [
        ("placeholder collision", f"namespace a {{ GUEST_ROUTINE({A}); GUEST_ROUTINE({B}); }}", {},
         "also the placeholder of"),
        ("placeholder collision with a pending routine",
         f"namespace a {{ GUEST_ROUTINE({A}); GUEST_PENDING({B}, ()); }}", {"r.h": f"namespace a {{ void {B}(); }}"},
         "also the placeholder of"),
        ("pending and written", "namespace a { GUEST_PENDING(F, (int x), x); GUEST_ROUTINE(F); }",
         {"routines.h": HEADER}, "both pending"),
        ("pending twice", "namespace a { GUEST_PENDING(F, (int x), x); GUEST_PENDING(F, (int x), x); }",
         {"routines.h": HEADER}, "twice"),
        ("pending at a written routine's address",
         "namespace a { GUEST_PENDING_AT(0x82100000, F, (int x), x); GUEST_ROUTINE_AT(0x82100000, G); }",
         {"routines.h": HEADER}, "twice"),
        ("no declaration in the area's headers", "namespace a { GUEST_PENDING(Missing, (int x), x); }",
         {"routines.h": HEADER}, "no header of its area"),
        ("declared in another namespace", "namespace b { GUEST_PENDING(F, (int x), x); }", {"routines.h": HEADER},
         "no header of its area"),
        ("arguments that are not the parameters", "namespace a { GUEST_PENDING(F, (int x), y); }",
         {"routines.h": HEADER}, "parameters' names"),
        ("arguments in another order", "namespace a { GUEST_PENDING(G, (int x, int y), y, x); }",
         {"routines.h": "namespace a { int G(int x, int y); }"}, "parameters' names"),
        ("an argument left out", "namespace a { GUEST_PENDING(G, (int x, int y), x); }",
         {"routines.h": "namespace a { int G(int x, int y); }"}, "parameters' names"),
        ("parameters without parentheses", "namespace a { GUEST_PENDING(F, int x, x); }", {"routines.h": HEADER},
         "(parameters)"),
        ("a pending routine at address 0", "namespace a { GUEST_PENDING_AT(0, F, (int x), x); }",
         {"routines.h": HEADER}, "needs a guest address"),
        ("a registration in a header", "", {"routines.h": "namespace a { int F(int); GUEST_ROUTINE(F); }"},
         "source file"),
    ]

    def test_conflicting_or_unreadable_pending_lines_stop_the_build(self):
        for label, source, files, message in self.CASES:
            with self.subTest(label):
                r = generate(source, files)
                self.assertNotEqual(r.code, 0)
                self.assertIn(message, r.err)


class AliasTest(unittest.TestCase):
    ROUTINES = "namespace a { int F(int x) { return x; } GUEST_ROUTINE(F); }\n"
    STOPS = [
        ("reference in a header", {"aliases.h": "namespace a { int F(int x);\ninline constexpr auto& X = F; }"},
         "aliases.h:2"),
        ("qualified reference", {"aliases.h": "namespace b { inline constexpr auto& X = ::a::F; }"}, "aliases.h:1"),
        ("the same name in another namespace", {"aliases.h": "namespace b { inline constexpr auto& F = a::F; }"},
         "aliases.h:1"),
        ("reference in a source", {"more.cpp": "namespace a { auto& X = F; }"}, "more.cpp:1"),
        ("pointer", {"aliases.h": "namespace a { constexpr auto X = &F; }"}, "aliases.h:1"),
        ("decayed pointer", {"aliases.h": "namespace a { static constexpr auto X = F; }"}, "aliases.h:1"),
        ("pointer with a star", {"aliases.h": "namespace a { constexpr auto* X = &F; }"}, "aliases.h:1"),
        ("using-declaration in a header", {"aliases.h": "namespace b { using a::F; }"}, "aliases.h:1"),
        ("macro", {"aliases.h": "#define X F\n"}, "aliases.h:1"),
        ("macro with arguments", {"aliases.h": "\n#define X(v) a::F(v)\n"}, "aliases.h:2"),
        ("alias of a function that is not registered",
         {"aliases.h": "namespace c { int Helper(int v);\ninline constexpr auto& Other = Helper; }"}, "aliases.h:2"),
    ]
    PASSES = [
        ("reference to data", {"data.h": "namespace a { extern int g_count; inline auto& count = g_count; }"}),
        ("using-declaration of a type", {"types.h": "namespace a { struct T {}; }\nnamespace b { using a::T; }"}),
        ("type alias", {"types.h": "namespace a { struct T {}; using U = T; using Signature = decltype(&F); }"}),
        ("using-declaration in a source", {"more.cpp": "namespace b { using a::F; int H() { return F(1); } }"}),
        ("a comment and a string", {"more.cpp": '// auto& X = F;\nconst char* s = "auto& X = F;";'}),
        ("a call", {"more.cpp": "namespace a { auto X = F(1); }"}),
        ("a macro over a helper that is no routine",
         {"log.h": "namespace h { void Write(int v); }\n#define LOG(v) ::h::Write(v)\n"}),
    ]

    def test_alias_declarations_of_routines_stop_the_build(self):
        for label, files, where in self.STOPS:
            with self.subTest(label):
                r = generate(self.ROUTINES, files)
                self.assertNotEqual(r.code, 0)
                self.assertIn("alias declaration", r.err)
                self.assertIn(where, r.err)

    def test_other_declarations_are_not_aliases(self):
        for label, files in self.PASSES:
            with self.subTest(label):
                r = generate(self.ROUTINES, files)
                self.assertEqual(r.code, 0, r.err)


class DataNameTest(unittest.TestCase):
    ROUTINES = "namespace a { int F(int x) { return x; } GUEST_ROUTINE(F); }\n"
    OWNER = ("game/input/pad_state.h",
             "namespace game::input {\n"
             "inline constexpr GuestAddress kPadTimeStateAddress = 0x825B3348;\n"
             "struct PadTimeState { be<uint32_t> held; be<uint32_t> pressed; };\n"
             "static_assert(sizeof(PadTimeState) == 0x8);\n"
             "inline GuestPtr<PadTimeState> PadTime() { return GuestPtr<PadTimeState>(kPadTimeStateAddress); }\n"
             "}\n")
    TABLE = ("game/records/image_constants.h",
             "namespace game::image {\ninline constexpr GuestAddress kMinusOne = 0x820007E8;  // -1.0f\n}\n")
    STOPS = [
        ("a second name for a record's address in another area",
         {"game/fight/pad_input.cpp": "namespace game::fight {\nconstexpr GuestAddress kPadRecords = 0x825B3348;\n}\n"},
         ["game/fight/pad_input.cpp:2: kPadRecords names 825B3348", "kPadTimeStateAddress",
          "game/input/pad_state.h:2"]),
        ("a second name for an image constant, in a grouped declaration",
         {"game/flow/replay.cpp": "namespace game::flow {\nconstexpr GuestAddress kRate = 0x82003F68,\n"
                                  "    kNegativeRate = 0x820007E8;\n}\n"},
         ["game/flow/replay.cpp:3: kNegativeRate names 820007E8", "kMinusOne",
          "game/records/image_constants.h:2"]),
        ("a raw constant inside a declared record",
         {"game/online/browser.cpp": "namespace game::online {\nconstexpr GuestAddress kPressed = 0x825B334C;\n}\n"},
         ["game/online/browser.cpp:2: kPressed = 825B334C points inside PadTimeState at kPadTimeStateAddress + 0x4",
          "game/input/pad_state.h:5"]),
    ]
    PASSES = [
        ("one name, used by other areas through the owner",
         {"game/fight/pad_input.cpp": "namespace game::fight {\n"
                                      "GuestAddress Held() { return input::kPadTimeStateAddress; }\n}\n"}),
        ("a role name as an alias of the table's entry",
         {"game/flow/replay.cpp": "namespace game::flow {\n"
                                  "constexpr GuestAddress kFallingDirection = image::kMinusOne;\n}\n"}),
        ("a field's address through the record",
         {"game/online/browser.cpp": "namespace game::online {\nconstexpr GuestAddress kPressed =\n"
                                     "    input::kPadTimeStateAddress + offsetof(input::PadTimeState, pressed);\n}\n"}),
        ("the address just past the record, and addresses outside the image",
         {"game/input/other.h": "namespace game::input {\ninline constexpr GuestAddress kNext = 0x825B3350;\n"
                                "inline constexpr GuestAddress kPage = 0x1BFF0000, kAlso = 0x1BFF0000;\n}\n"}),
        ("the same address twice outside the game's sources (a test's own layout check)",
         {"tests/pad_test.cpp": "constexpr GuestAddress kRecords = 0x825B3348;\n"}),
        ("the same address in the tests' mirror of the game's folders",
         {"tests/game/input/pad_test.cpp": "constexpr GuestAddress kRecords = 0x825B3348,\n"
                                           "    kPressed = 0x825B334C;\n"}),
        ("a second name in a comment or a string",
         {"game/fight/notes.cpp": "// constexpr GuestAddress kPadRecords = 0x825B3348;\n"
                                  "const char* s = \"constexpr GuestAddress kX = 0x825B3348;\";\n"}),
    ]
    # Addresses written out where the code reads them instead of naming them.
    BARE_STOPS = [
        ("an image constant passed to a reader",
         {"game/fight/draw.cpp": "namespace game::fight {\nfloat W() { return LoadFloat(0x82006E78); }\n}\n"},
         ["game/fight/draw.cpp:2: 82006E78 written out"]),
        ("a data address passed to a reader, with a suffix",
         {"game/flow/rules.cpp": "namespace game::flow {\nuint32_t M() {\n    return Load32(0x82575BACu);\n}\n}\n"},
         ["game/flow/rules.cpp:3: 82575BAC written out"]),
        ("a table of image addresses read later",
         {"game/frontend/box.cpp": "namespace game::frontend {\n"
                                   "constexpr GuestAddress kBox[2] = {0x820068D0, 0x82006800};\n}\n"},
         ["game/frontend/box.cpp:2: 820068D0 written out", "game/frontend/box.cpp:2: 82006800 written out"]),
        ("a format handed over as GuestAddress{}",
         {"game/fight/hint.cpp": "namespace game::fight {\nvoid P() { Print(GuestAddress{0x82006C08}, 1); }\n}\n"},
         ["game/fight/hint.cpp:2: 82006C08 written out"]),
        ("an address inside an expression of a declaration",
         {"game/frontend/items.h": "namespace game::frontend {\n"
                                   "inline constexpr uint32_t kRows = (0x825158D0 - kTable) / 12;\n}\n"},
         ["game/frontend/items.h:2: 825158D0 written out"]),
        ("a layout check on an address in the owner's header",
         {"game/input/other.h": "namespace game::input {\n"
                                "static_assert(kPadTimeStateAddress + 4 == 0x825B334C);\n}\n"},
         ["game/input/other.h:2: 825B334C written out"]),
        ("an image constant named outside the image table",
         {"game/flow/replay.cpp": "namespace game::flow {\nconstexpr GuestAddress kRate = 0x82003F68;\n}\n"},
         ["game/flow/replay.cpp:2: 82003F68 an image constant named outside the image table"]),
    ]
    BARE_PASSES = [
        ("names in the image table and the owner's header, a role alias and a record field",
         {"game/fight/draw.cpp": "namespace game::fight {\nconstexpr GuestAddress kFalling = image::kMinusOne;\n"
                                 "float W() { return LoadFloat(image::kMinusOne) + input::PadTime()->held; }\n}\n"}),
        ("data names declared in a source, grouped, with a suffix",
         {"game/fight/colours.cpp": "namespace game::fight {\nconstexpr GuestAddress kColourH = 0x824F8AE0u,\n"
                                    "    kColourM = 0x824F8AE4;\n}\n"}),
        ("registrations at code addresses and values outside the image's data",
         {"game/fight/glyphs.cpp": "namespace game::fight {\nvoid Map() {}\nGUEST_ROUTINE_AT(0x82107E38, Map);\n"
                                   "constexpr uint32_t kMask = 0x80000000, kEnd = 0x82670000, kCode = 0x820E0000;\n"
                                   "constexpr GuestAddress kPage = 0x1BFF0000;\n}\n"}),
        ("addresses in comments, strings and the tests' mirror of the game's folders",
         {"game/fight/notes.cpp": "// LoadFloat(0x82006E78)\nconst char* s = \"0x82006E78\";\n",
          "tests/game/fight/draw_test.cpp": "float W() { return LoadFloat(0x82006E78); }\n"}),
    ]

    def files(self, extra):
        return dict([self.OWNER, self.TABLE], **extra)

    def test_a_second_name_or_a_constant_inside_a_record_stops_the_build(self):
        for label, extra, expected in self.STOPS:
            with self.subTest(label):
                r = generate(self.ROUTINES, self.files(extra), ["--game-rules"])
                self.assertNotEqual(r.code, 0)
                self.assertIn("a guest data address has one name", r.err)
                for text in expected:
                    self.assertIn(text, r.err)

    def test_one_name_per_data_address_builds(self):
        for label, extra in self.PASSES:
            with self.subTest(label):
                r = generate(self.ROUTINES, self.files(extra), ["--game-rules"])
                self.assertEqual(r.code, 0, r.err)

    def test_an_address_written_out_stops_the_build(self):
        for label, extra, expected in self.BARE_STOPS:
            with self.subTest(label):
                r = generate(self.ROUTINES, self.files(extra), ["--game-rules"])
                self.assertNotEqual(r.code, 0)
                self.assertIn("an image or data address is read by its name", r.err)
                self.assertIn("game/records/image_constants.h", r.err)
                for text in expected:
                    self.assertIn(text, r.err)

    def test_addresses_read_by_their_names_build(self):
        for label, extra in self.BARE_PASSES:
            with self.subTest(label):
                r = generate(self.ROUTINES, self.files(extra), ["--game-rules"])
                self.assertEqual(r.code, 0, r.err)

    def test_without_the_option_data_names_are_not_checked(self):
        label, extra, _ = self.STOPS[0]
        r = generate(self.ROUTINES, self.files(extra))
        self.assertEqual(r.code, 0, r.err)


class NamespaceRuleTest(unittest.TestCase):
    """A routine of game/<area>/ is registered in namespace game::<area>."""
    CASES = [
        ("the area's namespace", {"game/flow/modes/boot.cpp": "namespace game::flow { GUEST_ROUTINE(Boot); }"}, None),
        ("the top of the area", {"game/sound/music.cpp": "namespace game::sound { GUEST_ROUTINE(Play); }"}, None),
        ("another area's namespace",
         {"game/flow/modes/picture.cpp": "namespace game::fight {\nGUEST_ROUTINE(StartPictures);\n}"},
         "game/flow/modes/picture.cpp:2: game::fight::StartPictures is registered in game::fight"),
        ("a namespace nested in the area's",
         {"game/platform/sound/engine.cpp": "namespace game::platform::engine { GUEST_ROUTINE(Init); }"},
         "game::platform::engine::Init is registered in game::platform::engine"),
        ("no namespace at all", {"game/input/pads.cpp": "GUEST_ROUTINE(ReadPads);"},
         "ReadPads is registered in no namespace"),
        ("outside the game's sources", {"tests/game/flow/boot_test.cpp": "namespace a { GUEST_ROUTINE(F); }",
                                        "programs/run.cpp": "namespace b { GUEST_ROUTINE(G); }"}, None),
    ]

    def test_a_routine_outside_its_folders_namespace_stops_the_build(self):
        for label, files, expected in self.CASES:
            with self.subTest(label):
                r = generate(None, files, ["--game-rules"])
                if expected is None:
                    self.assertEqual(r.code, 0, r.err)
                else:
                    self.assertNotEqual(r.code, 0)
                    self.assertIn("lives in namespace game::<area>", r.err)
                    self.assertIn(expected, r.err)

    def test_without_the_option_namespaces_are_not_checked(self):
        r = generate(None, {"game/flow/picture.cpp": "namespace game::fight { GUEST_ROUTINE(StartPictures); }"})
        self.assertEqual(r.code, 0, r.err)


class PinTest(unittest.TestCase):
    """A pinned routine keeps the placeholder its first name gave it."""

    def generate_with_pins(self, source, pins):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "pins.inc")
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(pins)
            return generate(source, None, ["--pins", path])

    def test_a_moved_routine_keeps_its_first_address(self):
        first = gen_function_table.placeholder("a::Old")
        pins = f'// moved\nZUK_PLACEHOLDER_PIN("b::New", 0x{first:08X})  // first registered as a::Old\n'
        r = self.generate_with_pins("namespace b { GUEST_ROUTINE(New); GUEST_ROUTINE(Other); }", pins)
        self.assertEqual(r.code, 0, r.err)
        self.assertEqual(r.table["b::New"], first)
        self.assertEqual(r.table["b::Other"], gen_function_table.placeholder("b::Other"))
        self.assertIn([f"0x{first:08X}", "b::New", "written", "routines.cpp:1"], r.symbols)

    def test_pins_that_cannot_hold_stop_the_build(self):
        stale = gen_function_table.placeholder("a::Gone")
        own = gen_function_table.placeholder("b::New")
        other = gen_function_table.placeholder("b::Other")
        cases = [
            ("a pin of no routine", f'ZUK_PLACEHOLDER_PIN("a::Gone", 0x{stale:08X})', "names no registered routine"),
            ("a pin the name gives anyway", f'ZUK_PLACEHOLDER_PIN("b::New", 0x{own:08X})', "gives anyway"),
            ("a pin of a routine with its console address",
             f'ZUK_PLACEHOLDER_PIN("b::Fixed", 0x{stale:08X})', "console address"),
            ("a pin onto another routine's placeholder",
             f'ZUK_PLACEHOLDER_PIN("b::New", 0x{other:08X})', "rename one of them"),
            ("a name pinned twice",
             f'ZUK_PLACEHOLDER_PIN("b::New", 0x{stale:08X})\nZUK_PLACEHOLDER_PIN("b::New", 0x{stale:08X})',
             "pinned twice"),
            ("an address outside the placeholders", 'ZUK_PLACEHOLDER_PIN("b::New", 0x82100000)',
             "not a placeholder address"),
            ("a line that is no pin", "PIN(b::New, 1)", "a pin is written"),
        ]
        source = "namespace b { GUEST_ROUTINE(New); GUEST_ROUTINE(Other); GUEST_ROUTINE_AT(0x82100000, Fixed); }"
        for label, pins, message in cases:
            with self.subTest(label):
                r = self.generate_with_pins(source, pins + "\n")
                self.assertNotEqual(r.code, 0)
                self.assertIn(message, r.err)


class ScanCacheTest(unittest.TestCase):
    """What --warm-cache kept is used for unchanged files only: the table and
    the stops are those of a run without the cache."""

    def run_generator(self, tmp, *options):
        return subprocess.run([sys.executable, GENERATOR, *options, os.path.join(tmp, "table.cpp"),
                               os.path.join(tmp, "area")], capture_output=True, text=True)

    def write(self, tmp, name, text):
        os.makedirs(os.path.join(tmp, "area"), exist_ok=True)
        with open(os.path.join(tmp, "area", name), "w", encoding="utf-8") as fh:
            fh.write(text)

    def table(self, tmp):
        with open(os.path.join(tmp, "table.cpp"), encoding="utf-8") as fh:
            return fh.read()

    def test_unchanged_and_changed_files_give_the_uncached_table(self):
        with tempfile.TemporaryDirectory() as tmp:
            cache = os.path.join(tmp, "scan.pickle")
            self.write(tmp, "a.cpp", "namespace a { int F(); GUEST_ROUTINE_AT(0x82100000, F); }")
            self.write(tmp, "b.cpp", "namespace b { int G(); GUEST_ROUTINE(G); }")
            warm = subprocess.run([sys.executable, GENERATOR, "--warm-cache", cache, os.path.join(tmp, "area")],
                                  capture_output=True, text=True)
            self.assertEqual(warm.returncode, 0, warm.stderr)
            self.write(tmp, "b.cpp", "namespace b { int H(); GUEST_ROUTINE_AT(0x82100010, H); }")
            cached = self.run_generator(tmp, "--cache", cache)
            self.assertEqual(cached.returncode, 0, cached.stderr)
            with_cache = self.table(tmp)
            plain = self.run_generator(tmp)
            self.assertEqual(plain.returncode, 0, plain.stderr)
            self.assertEqual(with_cache, self.table(tmp))
            self.assertIn("b::GuestRoutine_H", with_cache)
            self.assertNotIn("GuestRoutine_G", with_cache)

    def test_a_stop_found_while_warming_still_stops(self):
        with tempfile.TemporaryDirectory() as tmp:
            cache = os.path.join(tmp, "scan.pickle")
            self.write(tmp, "a.cpp", "namespace { int F(); GUEST_ROUTINE(F); }")
            warm = subprocess.run([sys.executable, GENERATOR, "--warm-cache", cache, os.path.join(tmp, "area")],
                                  capture_output=True, text=True)
            self.assertEqual(warm.returncode, 0, warm.stderr)
            cached = self.run_generator(tmp, "--cache", cache)
            self.assertNotEqual(cached.returncode, 0)
            self.assertIn("anonymous namespace", cached.stderr)

if __name__ == "__main__":
    unittest.main()
