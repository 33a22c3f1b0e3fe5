#!/usr/bin/env python3
"""Generates an executable's function table from the routine registrations
(GUEST_ROUTINE, GUEST_ROUTINE_AT, GUEST_RAW_ROUTINE, GUEST_RAW_ROUTINE_AT) in
its sources.

usage: gen_function_table.py OUTPUT.cpp DIR_OR_FILE...

The table is sorted by guest address and ended by {0, 0}. Routines registered
without an address get a placeholder address derived from their qualified
name, so it does not move when other routines are added. Two registrations of
one address, or of one qualified name, stop the build.
"""
import os
import re
import sys

PLACEHOLDER_BASE = 0x90000000
PLACEHOLDER_SLOTS = (0xA0000000 - PLACEHOLDER_BASE) // 4
IMAGE_CODE_BASE = 0x820E0000

MACRO = re.compile(r"\bGUEST_(?:RAW_)?ROUTINE(?P<at>_AT)?\s*\((?P<args>[^()]*)\)")
TOKEN = re.compile(r"\bnamespace\b\s*([A-Za-z_][\w:]*)?\s*\{|[{}]|" + MACRO.pattern +
                   r"|\bGUEST_(?:RAW_)?ROUTINE(?:_AT)?\b")
# What must not be read as code: preprocessor lines (with their continuations),
# comments, raw and ordinary string literals, character literals, and numbers
# (whose digit separators would otherwise open a character literal).
LEXEME = re.compile(
    r"""(?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)"""
    r"""|(?P<comment>//(?:\\\n|[^\n])*|/\*.*?\*/)"""
    r"""|(?P<raw>(?<![\w])(?:u8|[uUL])?R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)")"""
    r"""|(?P<string>"(?:\\.|[^"\\\n])*")"""
    r"""|(?P<number>(?<![\w.])\.?\d(?:[eEpP][+-]|'\w|[\w.])*)"""
    r"""|(?P<char>'(?:\\.|[^'\\\n])*')""",
    re.S | re.M)
ADDRESS = re.compile(r"(0[xX][0-9A-Fa-f][0-9A-Fa-f']*|[1-9][0-9']*|0)[uUlL]*")


def strip(text):
    """Blanks preprocessor lines, comments and literals, keeping line breaks."""
    def blank(m):
        kind, lexeme = m.lastgroup, m.group(0)
        if kind == "number":
            return lexeme
        breaks = "\n" * lexeme.count("\n")
        if kind in ("raw", "string", "char"):
            return '""' + breaks
        return " " + breaks
    return LEXEME.sub(blank, text)


def parse_registration(match, where):
    """The (address, name) of a registration; stops the build when it cannot be read."""
    args = [a.strip() for a in match.group("args").split(",")]
    if match.group("at"):  # (address, name)
        literal = ADDRESS.fullmatch(args[0]) if len(args) == 2 else None
        if not literal:
            sys.exit(f"{where}: the guest address of a registration must be a number literal: {match.group(0)}")
        address, name = int(literal.group(1).replace("'", ""), 0), args[1]
    else:
        address, name = 0, args[0] if len(args) == 1 else ""
    if not re.fullmatch(r"[A-Za-z_]\w*", name):
        sys.exit(f"{where}: a registration names one routine of this namespace: {match.group(0)}")
    return address, name


def registrations(path):
    with open(path, encoding="utf-8", errors="replace") as fh:
        text = strip(fh.read())
    stack = []  # entries: namespace name, "" for anonymous, None for an ordinary block
    for m in TOKEN.finditer(text):
        token = m.group(0)
        line = text.count("\n", 0, m.start()) + 1
        if token.startswith("namespace"):
            stack.append(m.group(1) or "")
        elif token == "{":
            stack.append(None)
        elif token == "}":
            if stack:
                stack.pop()
        else:
            where = f"{path}:{line}"
            if m.group("args") is None:
                sys.exit(f"{where}: cannot read this {token}: its arguments are an address literal and a routine name")
            if None in stack:
                sys.exit(f"{where}: a routine registration must stand at namespace scope")
            if "" in stack:
                sys.exit(f"{where}: a registered routine cannot live in an anonymous namespace")
            address, name = parse_registration(m, where)
            yield "::".join(stack), name, address, where


def sources(args):
    for arg in args:
        if os.path.isfile(arg):
            yield arg
            continue
        for root, _, files in os.walk(arg):
            for name in sorted(files):
                if name.endswith((".cpp", ".cc")):
                    yield os.path.join(root, name)


def fnv1a(text):
    h = 0x811C9DC5
    for byte in text.encode():
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    output, inputs = sys.argv[1], sys.argv[2:]
    entries = {}  # qualified name -> (namespace, name, address, where)
    for path in sorted(set(sources(inputs))):
        for ns, name, address, where in registrations(path):
            qualified = f"{ns}::{name}" if ns else name
            if qualified in entries:
                sys.exit(f"{where}: {qualified} is registered twice (also at {entries[qualified][3]})")
            if address and (address & 3 or PLACEHOLDER_BASE <= address < 0xA0000000):
                sys.exit(f"{where}: {address:#010x} cannot be a routine's guest address")
            entries[qualified] = (ns, name, address, where)

    by_address = {}
    for qualified, (ns, name, address, where) in sorted(entries.items()):
        if address:
            if address in by_address:
                sys.exit(f"{where}: {address:08X} is registered twice ({qualified} and {by_address[address]})")
            by_address[address] = qualified
    for qualified, (ns, name, address, where) in sorted(entries.items()):
        if not address:
            slot = fnv1a(qualified) % PLACEHOLDER_SLOTS
            while PLACEHOLDER_BASE + 4 * slot in by_address:
                slot = (slot + 1) % PLACEHOLDER_SLOTS
            by_address[PLACEHOLDER_BASE + 4 * slot] = qualified

    out = ["// Generated by tools/gen_function_table.py: do not edit.",
           '#include "guest/routine.h"', ""]
    for qualified, (ns, name, _, _) in sorted(entries.items()):
        decl = (f"void GuestRoutine_{name}(::guest::GuestContext&, uint8_t*); "
                f"const void* GuestRoutineTarget_{name}();")
        out.append(f"namespace {ns} {{ {decl} }}" if ns else decl)
    out.append("")
    out.append("extern const guest::FunctionTableEntry kGuestFunctionTable[] = {")
    for address in sorted(by_address):
        q = by_address[address]
        ns, name = entries[q][0], entries[q][1]
        prefix = f"::{ns}::" if ns else "::"
        out.append(f"    {{0x{address:08X}, &{prefix}GuestRoutine_{name}}},")
    out.append("    {0, nullptr},")
    out.append("};")
    out.append("")
    out.append("extern const guest::RoutineTarget kGuestRoutineTargets[] = {")
    for address in sorted(by_address):
        q = by_address[address]
        ns, name = entries[q][0], entries[q][1]
        prefix = f"::{ns}::" if ns else "::"
        out.append(f"    {{0x{address:08X}, &{prefix}GuestRoutineTarget_{name}}},")
    out.append("    {0, nullptr},")
    out.append("};")
    text = "\n".join(out) + "\n"

    try:
        with open(output, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "w", encoding="utf-8") as fh:
        fh.write(text)


if __name__ == "__main__":
    main()
