#!/usr/bin/env python3
"""Generates an executable's function table from the routine registrations in
its sources, and the symbol list that goes with it.

usage: gen_function_table.py [--root DIR] [--symbols FILE] [--pending-list FILE]
                             [--pins FILE] [--game-rules] OUTPUT.cpp DIR_OR_FILE...

Registrations:
  GUEST_ROUTINE_AT(address, Name)   GUEST_ROUTINE(Name)          a written routine
  GUEST_RAW_ROUTINE_AT(address, Name)  GUEST_RAW_ROUTINE(Name)   one in the translated shape
  GUEST_PENDING_AT(address, Name, (parameters), arguments...)    a routine not written yet
  GUEST_PENDING(Name, (parameters), arguments...)

The table is sorted by guest address and ended by {0, 0}; it holds the written
routines. The list of routine targets (what GUEST_ADDRESS_OF answers) holds
pending routines too, and the pending list (kGuestPendingRoutines, by address)
names the pending ones for the runtime. A routine registered without an address gets a
placeholder address, the same whether it is pending or written: the hash of the
qualified name it was first registered under. A routine that has since moved to
another namespace or taken another name keeps its address through a pin
(tools/placeholder_pins.inc, or --pins FILE: `ZUK_PLACEHOLDER_PIN("qualified::Name",
0x9.......)` lines), so a move changes no address. The build stops on a registration it cannot
read, on two registrations of one address or one name (a placeholder collision
included), on a pin that names no placeholder routine or that its hash gives
anyway, on a pending routine its area's headers (or its door, game/doors/<area>.h) do
not declare, on an alias declaration of a routine (a second name for it), and, with --game-rules,
in the game's own sources (a `game/` folder): on a routine registered outside its
folder's namespace (a file of game/<area>/ registers in `game::<area>`), on a second
name for a guest data address of the image (two `constexpr GuestAddress kName = 0x...`
declarations of one address), on such a constant that points inside a record another
declaration places there (a `GuestPtr<Record>(kName)` accessor with
`static_assert(sizeof(Record) == N)`), and on an image or data address written
anywhere but as the value of a named constant: a read-only constant of the image
is named in the image table (game/records/image_constants.h) and read through
`image::kName`, a data address after the code in its owner's header beside its
record, and everything else reads them by those names or the records' fields.

The symbol list (default: next to OUTPUT.cpp, ending in _symbols.txt) has one
line per routine: guest address, qualified name, pending or written, where it
is registered and, for a pending one, where it is declared. --pending-list
writes the pending routines alone and prints how many there are.

What the generator reads of each file (its text without comments and
literals, its registrations, the functions it declares) depends on the file
alone: --warm-cache FILE reads the inputs once and keeps that in FILE, and
--cache FILE takes it from there for every input whose content is unchanged,
so the many executables of a build, which share most of their sources, do
not each read the whole tree again. --warm-cache --game-rules checks the game's
rules on what the executables share once, before the cache is written.
"""
import argparse
import functools
import hashlib
import os
import pickle
import re
import sys

PLACEHOLDER_BASE = 0x90000000
PLACEHOLDER_END = 0xA0000000
PLACEHOLDER_SLOTS = (PLACEHOLDER_END - PLACEHOLDER_BASE) // 4

SOURCE_SUFFIXES = (".cpp", ".cc")
HEADER_SUFFIXES = (".h", ".hpp")

MACRO_NAME = r"\bGUEST_(?P<kind>RAW_ROUTINE|ROUTINE|PENDING)(?P<at>_AT)?\b"
TOKEN = re.compile(r"\bnamespace\b\s*(?P<ns>[A-Za-z_][\w:]*)?\s*\{|[{}]|" + MACRO_NAME)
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
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")

# Second names of a routine: a reference or pointer bound to it, a using-
# declaration of it in a header, a macro that stands for it.
ALIAS_BINDING = re.compile(
    r"\bauto\b\s*(?:const\s*)?[&*]?\s*(?P<alias>[A-Za-z_]\w*)\s*=\s*&?\s*(?P<target>(?:::)?[A-Za-z_][\w:]*)\s*;")
USING_DECLARATION = re.compile(
    r"\busing\s+(?!namespace\b)(?P<target>(?:::)?(?:[A-Za-z_]\w*::)+(?P<last>[A-Za-z_]\w*))\s*;")
DEFINE_ALIAS = re.compile(
    r"^[ \t]*#[ \t]*define[ \t]+(?P<alias>[A-Za-z_]\w*)(?:\([^)]*\))?[ \t]+(?P<target>(?:::)?[A-Za-z_][\w:]*)"
    r"[ \t]*(?:\([^)\n]*\))?[ \t]*$", re.M)
# A function declared or defined at namespace scope: a type, then the name and
# its parameter list (used to tell a routine from a variable in alias checks).
FUNCTION_DECLARATION = re.compile(
    r"(?:^|[;{}])\s*(?:\[\[[^\]]*\]\]\s*)?(?:(?:inline|static|constexpr|extern)\s+)*"
    r"(?!(?:return|throw|else|new|delete|case|goto|co_return|co_yield|co_await)\b)"
    r"(?:const\s+)?[A-Za-z_][\w:]*(?:\s*<[^;{}()]*>)?[\s*&]+(?P<name>[A-Za-z_]\w*)\s*\(")


# Guest data of the game image named by a constant: the read-only constants below
# the code and the data after it.
DATA_RANGES = ((0x82000000, 0x820E0000), (0x824E0000, 0x82670000))
DATA_STATEMENT = re.compile(
    r"\b(?:constexpr|const)\s+(?:GuestAddress|(?:std::)?uint32_t)\s+(?P<body>k\w+\s*=[^;{}]*);")
DATA_NAME = re.compile(r"(?:^|,)\s*(?P<name>k\w+)\s*=\s*(?P<value>0[xX][0-9A-Fa-f]{8})[uU]?\s*(?=,|$)")
RECORD_ACCESSOR = re.compile(r"\bGuestPtr<\s*(?:::)?(?:\w+::)*(?P<record>\w+)\s*>\s*\(\s*(?P<name>k\w+)\s*\)")
# An image or data address written out: eight hex digits (registrations give
# code addresses, which lie between the two ranges).
ADDRESS_LITERAL = re.compile(r"(?<![\w.])0[xX](?P<value>[0-9A-Fa-f]{8})[uU]?(?![\w.'])")
# The one place the image's read-only constants are named.
IMAGE_TABLE = os.path.join("game", "records", "image_constants.h")
RECORD_SIZE = re.compile(r"\bstatic_assert\s*\(\s*sizeof\s*\(\s*(?P<record>\w+)\s*\)\s*==\s*(?P<size>[0-9a-fA-FxX\s*+u()]+?)\s*[,)]")


class BuildStop(Exception):
    """A fault in the registrations that stops the build."""


class Routine:
    """One registration: a written routine (GUEST_ROUTINE...) or a pending one."""

    def __init__(self, namespace, name, address, pending, path, line):
        self.namespace, self.name, self.address, self.pending = namespace, name, address, pending
        self.path, self.line = path, line
        self.declared = None  # (path, line) of a pending routine's declaration

    @property
    def qualified(self):
        return f"{self.namespace}::{self.name}" if self.namespace else self.name

    @property
    def guest(self):
        """The address the routine is reached at: its console address or its placeholder."""
        return self.address or placeholder(self.qualified)

    @property
    def state(self):
        return "pending" if self.pending else "written"

    @property
    def where(self):
        return f"{self.path}:{self.line}"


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


def fnv1a(text):
    h = 0x811C9DC5
    for byte in text.encode():
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


def hashed_placeholder(qualified):
    """The placeholder address the qualified name itself gives."""
    return PLACEHOLDER_BASE + 4 * (fnv1a(qualified) % PLACEHOLDER_SLOTS)


# qualified name -> (pinned placeholder address, where the pin stands)
PINS = {}
DEFAULT_PINS = os.path.join(os.path.dirname(os.path.realpath(__file__)), "placeholder_pins.inc")
PIN = re.compile(r'^[ \t]*ZUK_PLACEHOLDER_PIN\(\s*"(?P<name>[\w:]+)"\s*,\s*(?P<address>0[xX][0-9A-Fa-f]{8})\s*\)', re.M)


def load_pins(path):
    """Reads the pins of `path` into PINS; stops on a line it cannot read or a name pinned twice."""
    PINS.clear()
    if not path:
        return
    text = read(path)
    for number, line in enumerate(text.splitlines(), 1):
        bare = line.split("//", 1)[0].strip()
        if not bare:
            continue
        m = PIN.match(line)
        if not m:
            raise BuildStop(f"{path}:{number}: a pin is written ZUK_PLACEHOLDER_PIN(\"qualified::Name\", 0x9.......): "
                            f"{bare}")
        name, address = m.group("name"), int(m.group("address"), 16)
        if name in PINS:
            raise BuildStop(f"{path}:{number}: {name} is pinned twice (also at {PINS[name][1]})")
        if not (PLACEHOLDER_BASE <= address < PLACEHOLDER_END) or address & 3:
            raise BuildStop(f"{path}:{number}: {address:#010x} is not a placeholder address")
        PINS[name] = (address, f"{path}:{number}")


def placeholder(qualified):
    """The placeholder address of a routine whose console address is unknown:
    its pin, or the hash of its qualified name."""
    pinned = PINS.get(qualified)
    return pinned[0] if pinned else hashed_placeholder(qualified)


@functools.lru_cache(maxsize=None)
def read(path):
    with open(path, encoding="utf-8", errors="replace") as fh:
        return fh.read()


# path -> (content digest, stripped text, registrations or the BuildStop they
# raise, names of the functions declared): what --cache read, and what
# --warm-cache writes.
CACHE = {}


@functools.lru_cache(maxsize=None)
def digest(path):
    return hashlib.sha1(read(path).encode("utf-8", "surrogateescape")).hexdigest()


def cached(path):
    """The cached facts of `path` when its content is the cached one, else None."""
    entry = CACHE.get(path)
    return entry if entry and entry[0] == digest(path) else None


@functools.lru_cache(maxsize=None)
def stripped(path):
    entry = cached(path)
    return entry[1] if entry else strip(read(path))


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def macro_arguments(text, start):
    """The top-level arguments of the macro call whose '(' is the first thing
    at or after `start`, and the offset after its ')'; None when there is none."""
    m = re.compile(r"\s*\(").match(text, start)
    if not m:
        return None, start
    depth, pos, begin, args = 1, m.end(), m.end(), []
    while pos < len(text) and depth:
        c = text[pos]
        if c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        if (c == "," and depth == 1) or depth == 0:
            args.append(text[begin:pos].strip())
            begin = pos + 1
        pos += 1
    if depth:
        return None, pos
    return args, pos


def parameter_names(parameters):
    """The names in a parenthesised parameter list, in order (None for a parameter without one)."""
    inner, names, depth, begin = parameters[1:-1], [], 0, 0
    pieces = []
    for i, c in enumerate(inner):
        if c in "(<[":
            depth += 1
        elif c in ")>]":
            depth -= 1
        elif c == "," and depth == 0:
            pieces.append(inner[begin:i])
            begin = i + 1
    pieces.append(inner[begin:])
    for piece in pieces:
        piece = piece.split("=")[0].strip()
        if not piece or piece == "void":
            continue
        m = re.search(r"[\s*&>]([A-Za-z_]\w*)$", piece)
        names.append(m.group(1) if m else None)
    return names


def parse_registration(kind, at, args, call, where):
    """(address, name) of a registration; stops the build when it cannot be read."""
    if kind == "PENDING":
        # (address,) Name, (parameters), arguments...
        lead = 2 if at else 1
        if len(args) < lead + 1 or not (args[lead].startswith("(") and args[lead].endswith(")")):
            raise BuildStop(f"{where}: a pending routine is written {'GUEST_PENDING_AT(address, ' if at else 'GUEST_PENDING('}"
                            f"Name, (parameters), arguments...): {call}")
        if args[-1] == "" and len(args) == lead + 2:  # GUEST_PENDING(F, (),) is F without arguments
            args = args[:-1]
        if args[lead + 1:] != parameter_names(args[lead]):
            raise BuildStop(f"{where}: the arguments of a pending routine are its parameters' names, in order: {call}")
        args = args[:lead]
    if at:
        literal = ADDRESS.fullmatch(args[0]) if len(args) == 2 else None
        if not literal:
            raise BuildStop(f"{where}: the guest address of a registration must be a number literal: {call}")
        address, name = int(literal.group(1).replace("'", ""), 0), args[1]
        if address == 0:
            raise BuildStop(f"{where}: {call} needs a guest address; without one, write it without _AT")
    else:
        address, name = 0, args[0] if len(args) == 1 else ""
    if not IDENTIFIER.fullmatch(name):
        raise BuildStop(f"{where}: a registration names one routine of this namespace: {call}")
    return address, name


def registrations(path):
    """The routines registered in one file."""
    entry = cached(path)
    if entry:
        if isinstance(entry[2], str):
            raise BuildStop(entry[2])
        return [Routine(*fields) for fields in entry[2]]
    return read_registrations(path)


def read_registrations(path):
    text = stripped(path)
    found, stack, pos = [], [], 0  # stack: namespace names, "" for anonymous ones, None for blocks
    while m := TOKEN.search(text, pos):
        token, pos = m.group(0), m.end()
        if token.startswith("namespace"):
            stack.append(m.group("ns") or "")
            continue
        if token in "{}":
            if token == "{":
                stack.append(None)
            elif stack:
                stack.pop()
            continue
        line = line_of(text, m.start())
        where = f"{path}:{line}"
        args, pos = macro_arguments(text, m.end())
        call = re.sub(r"\s+", " ", text[m.start():pos]).strip()
        if args is None:
            raise BuildStop(f"{where}: cannot read this {token}: its arguments are an address literal and a "
                            "routine name")
        if None in stack:
            raise BuildStop(f"{where}: a routine registration must stand at namespace scope")
        if "" in stack:
            raise BuildStop(f"{where}: a registered routine cannot live in an anonymous namespace")
        if path.endswith(HEADER_SUFFIXES):
            raise BuildStop(f"{where}: a registration defines the routine's entry; it belongs in a source file, "
                            "not a header")
        address, name = parse_registration(m.group("kind"), m.group("at"), args, call, where)
        found.append(Routine("::".join(stack), name, address, m.group("kind") == "PENDING", path, line))
    return found


def sources(args, suffixes=SOURCE_SUFFIXES + HEADER_SUFFIXES):
    for arg in args:
        if os.path.isfile(arg):
            if arg.endswith(suffixes):
                yield arg
            continue
        for root, dirs, files in os.walk(arg):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(suffixes):
                    yield os.path.join(root, name)


def collect(paths):
    """Every registration in `paths` (source files; headers are checked to hold none)."""
    routines = []
    for path in paths:
        routines.extend(registrations(path))
    return routines


def check_addresses(routines):
    """Maps guest address to routine; stops on any address or name given twice."""
    by_name, by_address = {}, {}
    for r in routines:
        other = by_name.get(r.qualified)
        if other:
            if other.pending != r.pending:
                pending, written = (other, r) if other.pending else (r, other)
                raise BuildStop(f"{r.where}: {r.qualified} is both pending ({pending.where}) and written "
                                f"({written.where}); writing a routine deletes its pending line")
            raise BuildStop(f"{r.where}: {r.qualified} is registered twice (also at {other.where})")
        by_name[r.qualified] = r
        if r.address and (r.address & 3 or PLACEHOLDER_BASE <= r.address < PLACEHOLDER_END):
            raise BuildStop(f"{r.where}: {r.address:#010x} cannot be a routine's guest address")
    for name, (address, where) in sorted(PINS.items()):
        r = by_name.get(name)
        if not r:
            raise BuildStop(f"{where}: the pin of {name} names no registered routine; a pin follows its routine "
                            "to its new name or goes with it")
        if r.address:
            raise BuildStop(f"{where}: {name} is registered at its console address ({r.where}); only a "
                            "placeholder is pinned")
        if address == hashed_placeholder(name):
            raise BuildStop(f"{where}: {name} is pinned to the address its name gives anyway; the pin goes")
    for r in sorted(routines, key=lambda r: r.qualified):
        other = by_address.get(r.guest)
        if other:
            if not r.address and not other.address:
                raise BuildStop(f"{r.where}: the placeholder address {r.guest:08X} of {r.qualified} is also the "
                                f"placeholder of {other.qualified} ({other.where}); rename one of them")
            raise BuildStop(f"{r.where}: {r.guest:08X} is registered twice ({r.qualified} and {other.qualified} "
                            f"at {other.where})")
        by_address[r.guest] = r
    return by_address


@functools.lru_cache(maxsize=None)
def declared_functions(path):
    """{(namespace, name): line} of the functions `path` declares at namespace scope."""
    try:
        text = stripped(path)
    except OSError:
        return {}
    found, stack = {}, []
    pattern = re.compile(r"\bnamespace\b\s*([A-Za-z_][\w:]*)?\s*\{|[{}]|(?<![\w:.>])([A-Za-z_]\w*)\s*\(")
    for m in pattern.finditer(text):
        token = m.group(0)
        if token.startswith("namespace") and m.group(2) is None:
            stack.append(m.group(1) or "")
        elif token == "{":
            stack.append(None)
        elif token == "}":
            if stack:
                stack.pop()
        elif None not in stack:
            found.setdefault(("::".join(stack), m.group(2)), line_of(text, m.start()))
    return found


def area_door(path):
    """game/doors/<area>.h for a file of game/<area>/: the header that declares the area's
    routines that lower rooms call (docs/architecture.md, "Layering"), or None."""
    folders = os.path.normpath(path).split(os.sep)[:-1]
    if "game" not in folders:
        return None
    last = len(folders) - 1 - folders[::-1].index("game")
    if last + 1 >= len(folders):
        return None
    return os.sep.join(folders[:last + 1] + ["doors", folders[last + 1] + ".h"])


def find_declaration(routine):
    """Where a routine's area declares it: a header of its folder, or of the folder
    above (the area's folder, for a routine in a subfolder), or the area's door."""
    folder = os.path.dirname(routine.path)
    headers = []
    for search in (folder, os.path.dirname(folder)):
        try:
            names = sorted(os.listdir(search or "."))
        except OSError:
            continue
        headers.extend(os.path.join(search, name) for name in names if name.endswith(HEADER_SUFFIXES))
    door = area_door(routine.path)
    if door:
        headers.append(door)
    for header in headers:
        line = declared_functions(header).get((routine.namespace, routine.name))
        if line:
            return header, line
    return None


def routine_function_names(routines, texts):
    """Unqualified names that stand for functions: every registered or pending
    routine, and every function declared in the scanned files."""
    names = {r.name for r in routines}
    for path in texts:
        names.update(declared_names(path))
    return names


def declared_names(path):
    """The unqualified names of the functions `path` declares or defines."""
    entry = cached(path)
    if entry:
        return entry[3]
    return {m.group("name") for m in FUNCTION_DECLARATION.finditer(stripped(path))}


def warm_cache(inputs, cache_path, game_rules=False):
    """Reads every file of `inputs` and writes what it found to `cache_path`.
    With `game_rules`, the game's rules are checked first (once for every
    table that shares the inputs), and nothing is written when they stop the
    build, so the next build reads and checks them again."""
    paths = sorted(set(sources(inputs)))
    if game_rules:
        check_game_rules(paths)
    entries = {}
    for path in paths:
        try:
            found = [(r.namespace, r.name, r.address, r.pending, r.path, r.line) for r in read_registrations(path)]
        except BuildStop as stop:
            found = str(stop)
        entries[path] = (digest(path), stripped(path), found, declared_names(path))
    os.makedirs(os.path.dirname(os.path.abspath(cache_path)), exist_ok=True)
    temporary = f"{cache_path}.{os.getpid()}"
    with open(temporary, "wb") as fh:
        pickle.dump(entries, fh, protocol=pickle.HIGHEST_PROTOCOL)
    os.replace(temporary, cache_path)


def find_aliases(paths, routines):
    """Alias declarations of routines in `paths` (headers and sources): a second
    name bound to a routine. Returns (where, text) pairs."""
    raws = {}
    for path in paths:
        try:
            raws[path] = read(path)
        except OSError:
            pass
    texts = {path: stripped(path) for path in raws}
    functions = routine_function_names(routines, texts)
    routine_names = {r.name for r in routines}
    found = []

    def last(target):
        return target.rsplit("::", 1)[-1]

    for path, text in texts.items():
        for m in ALIAS_BINDING.finditer(text):
            if last(m.group("target")) in functions:
                found.append((f"{path}:{line_of(text, m.start())}", re.sub(r"\s+", " ", m.group(0))))
        if path.endswith(HEADER_SUFFIXES):
            for m in USING_DECLARATION.finditer(text):
                if m.group("last") in functions:
                    found.append((f"{path}:{line_of(text, m.start())}", re.sub(r"\s+", " ", m.group(0))))
        raw = raws[path]
        for m in DEFINE_ALIAS.finditer(raw):  # only routines: host code may wrap its helpers in macros
            if last(m.group("target")) in routine_names:
                found.append((f"{path}:{line_of(raw, m.start())}", m.group(0).strip()))
    return sorted(found)


def is_data_address(value):
    return any(lo <= value < hi for lo, hi in DATA_RANGES)


def game_source(path):
    """A file of the game's own sources: under a `game/` folder that is not the
    tests' mirror of it (tests may spell a raw address to check a layout)."""
    folders = os.path.normpath(path).split(os.sep)[:-1]
    if "game" not in folders:
        return False
    last = len(folders) - 1 - folders[::-1].index("game")
    return last == 0 or folders[last - 1] != "tests"


def data_declarations(paths):
    """[(address, name, where)] of the image data addresses the game's sources
    name with a literal (`constexpr GuestAddress kName = 0x82...;`)."""
    found = []
    for path in paths:
        if not game_source(path):
            continue
        text = stripped(path)
        for statement in DATA_STATEMENT.finditer(text):
            body = statement.group("body")
            for m in DATA_NAME.finditer(body):
                value = int(m.group("value"), 16)
                if is_data_address(value):
                    offset = statement.start("body") + m.start("name")
                    found.append((value, m.group("name"), f"{path}:{line_of(text, offset)}"))
    return found


def record_extents(paths, declarations):
    """[(start, size, record, name, where)] of the records placed at a named data
    address by an accessor, with the size their size assertion gives."""
    sizes, placed = {}, []
    by_name = {}
    for address, name, where in declarations:
        by_name.setdefault(name, set()).add(address)
    for path in paths:
        if not game_source(path):
            continue
        text = stripped(path)
        for m in RECORD_SIZE.finditer(text):
            if re.fullmatch(r"[0-9a-fA-FxX\s*+()]+", m.group("size").replace("u", "")):
                try:
                    sizes[m.group("record")] = int(eval(m.group("size").replace("u", ""), {"__builtins__": {}}))
                except (SyntaxError, ValueError, TypeError):
                    pass
        for m in RECORD_ACCESSOR.finditer(text):
            addresses = by_name.get(m.group("name"), set())
            if len(addresses) == 1:
                placed.append((next(iter(addresses)), m.group("record"), m.group("name"),
                               f"{path}:{line_of(text, m.start())}"))
    return sorted({(a, sizes[r], r, n, w) for a, r, n, w in placed if r in sizes})


def check_data_names(paths):
    """Stops on a second name for one data address and on a data constant that
    points inside a declared record."""
    declarations = data_declarations(paths)
    faults = []
    first = {}
    # A header's declaration is the owner's name; a source's is the second one.
    for address, name, where in sorted(declarations,
                                       key=lambda d: (d[0], not d[2].split(":")[0].endswith(HEADER_SUFFIXES), d[2])):
        other = first.get(address)
        if other:
            faults.append(f"  {where}: {name} names {address:08X}, which {other[0]} already names ({other[1]})")
        else:
            first[address] = (name, where)
    records = record_extents(paths, declarations)
    for address, name, where in declarations:
        for start, size, record, base, placed in records:
            if start < address < start + size:
                faults.append(f"  {where}: {name} = {address:08X} points inside {record} at {base} + "
                              f"0x{address - start:X} ({placed}); reach it through the record's field")
    if faults:
        raise BuildStop("a guest data address has one name, declared in its owner's header, and a place "
                        "inside a declared record is reached through the record:\n" + "\n".join(faults))


def is_image_table(path):
    return os.path.normpath(path).endswith(os.sep + IMAGE_TABLE) or os.path.normpath(path) == IMAGE_TABLE


def bare_data_addresses(paths):
    """[(where, value, reason)] of the image and data addresses the game's sources
    write anywhere but as a named constant's value (`constexpr GuestAddress
    kName = 0x...;`, one of a grouped declaration), and of image constants named
    outside the image table."""
    found = []
    for path in paths:
        if not game_source(path):
            continue
        text = stripped(path)
        named = set()
        for statement in DATA_STATEMENT.finditer(text):
            for m in DATA_NAME.finditer(statement.group("body")):
                named.add(statement.start("body") + m.start("value"))
        for m in ADDRESS_LITERAL.finditer(text):
            value = int(m.group("value"), 16)
            if not is_data_address(value):
                continue
            where = f"{path}:{line_of(text, m.start())}"
            if m.start() not in named:
                found.append((where, value, "written out"))
            elif value < DATA_RANGES[0][1] and not is_image_table(path):
                found.append((where, value, "an image constant named outside the image table"))
    return found


def check_bare_addresses(paths):
    """Stops on an image or data address the game's sources write out instead
    of reading it by its name."""
    faults = [f"  {where}: {value:08X} {reason}" for where, value, reason in bare_data_addresses(paths)]
    if faults:
        raise BuildStop(f"an image or data address is read by its name: name an image constant once in {IMAGE_TABLE} "
                        "(by its value, by the role that reads it, or kAtXXXXXXXX with the roles in its comment) and "
                        "alias it elsewhere (`kRole = image::kName`), name a data address once in its owner's header "
                        "beside its record, and read through the name or the record's field (a table of addresses "
                        "holds the names):\n" + "\n".join(faults))


def area_namespace(path):
    """`game::<area>` for a file of the game's own sources under game/<area>/, else None."""
    if not game_source(path):
        return None
    folders = os.path.normpath(path).split(os.sep)[:-1]
    last = len(folders) - 1 - folders[::-1].index("game")
    return f"game::{folders[last + 1]}" if last + 1 < len(folders) else None


def check_namespaces(paths):
    """Stops on a routine of the game's sources registered outside its folder's namespace."""
    faults = []
    for path in paths:
        expected = area_namespace(path)
        if not expected or not path.endswith(SOURCE_SUFFIXES):
            continue
        try:
            found = registrations(path)
        except BuildStop:
            continue  # the table's own scan says why
        for r in found:
            if r.namespace != expected:
                faults.append(f"  {r.where}: {r.qualified} is registered in {r.namespace or 'no namespace'}")
    if faults:
        raise BuildStop("a routine of game/<area>/ lives in namespace game::<area>; move the file to the folder "
                        "of its namespace or give it its folder's:\n" + "\n".join(faults))


def check_game_rules(paths):
    """The rules the game's own sources keep: each routine in its folder's
    namespace, one name per data address, no constant inside a record, every
    image and data address read by its name."""
    check_namespaces(paths)
    check_data_names(paths)
    check_bare_addresses(paths)


def scan(inputs, game_rules=False):
    """Reads every registration in `inputs` (files or folders), checks them,
    and finds each pending routine's declaration. Returns (routines, by_address)."""
    paths = sorted(set(sources(inputs)))
    routines = collect(paths)
    by_address = check_addresses(routines)
    if game_rules:
        check_game_rules(paths)
    aliases = find_aliases(paths, routines)
    if aliases:
        listing = "\n".join(f"  {where}: {text}" for where, text in aliases)
        raise BuildStop("a routine has one name; other names go in a comment beside its declaration "
                        f"(\"also called ...\"), not in an alias declaration:\n{listing}")
    for r in routines:
        if r.pending:
            r.declared = find_declaration(r)
            if not r.declared:
                raise BuildStop(f"{r.where}: {r.qualified} is pending, but no header of its area "
                                f"({os.path.dirname(r.path)}) declares it; callers call it by that declaration")
    return routines, by_address


def relative(path, root):
    return os.path.relpath(path, root) if root else path


def symbol_lines(routines, root):
    """The symbol list's lines for `routines`, in address order: guest address, qualified name, written or
    pending, where it is registered and, when known, where it is declared; the name column padded."""
    routines = sorted(routines, key=lambda r: (r.guest, r.qualified))
    width = max((len(r.qualified) for r in routines), default=0)
    out = []
    for r in routines:
        line = f"0x{r.guest:08X}  {r.qualified:{width}}  {r.state}  {relative(r.path, root)}:{r.line}"
        if r.declared:
            line += f"  declared {relative(r.declared[0], root)}:{r.declared[1]}"
        out.append(line)
    return out


def table_source(by_address):
    routines = sorted(by_address.values(), key=lambda r: r.qualified)
    out = ["// Generated by tools/gen_function_table.py: do not edit.", '#include "guest/routine.h"', ""]
    for r in routines:
        decl = f"const void* GuestRoutineTarget_{r.name}();"
        if not r.pending:
            decl = f"void GuestRoutine_{r.name}(::guest::GuestContext&, uint8_t*); " + decl
        out.append(f"namespace {r.namespace} {{ {decl} }}" if r.namespace else decl)
    out.append("")
    out.append("// Written routines only: a pending routine forwards through this table and must not find itself.")
    out.append("extern const guest::FunctionTableEntry kGuestFunctionTable[] = {")
    for address in sorted(by_address):
        r = by_address[address]
        if not r.pending:
            out.append(f"    {{0x{address:08X}, &{prefix(r)}GuestRoutine_{r.name}}},")
    out.append("    {0, nullptr},")
    out.append("};")
    out.append("")
    out.append("extern const guest::RoutineTarget kGuestRoutineTargets[] = {")
    for address in sorted(by_address):
        r = by_address[address]
        out.append(f"    {{0x{address:08X}, &{prefix(r)}GuestRoutineTarget_{r.name}}},")
    out.append("    {0, nullptr},")
    out.append("};")
    out.append("")
    out.append("// Pending routines by name, so a call that reaches one is told from a call to nowhere.")
    out.append("extern const guest::PendingRoutine kGuestPendingRoutines[] = {")
    for address in sorted(by_address):
        r = by_address[address]
        if r.pending:
            out.append(f'    {{0x{address:08X}, "{r.qualified}"}},')
    out.append("    {0, nullptr},")
    out.append("};")
    return "\n".join(out) + "\n"


def prefix(routine):
    return f"::{routine.namespace}::" if routine.namespace else "::"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", help="paths in the lists are written relative to this folder")
    parser.add_argument("--symbols", help="the symbol list (default: next to OUTPUT, ending in _symbols.txt)")
    parser.add_argument("--pending-list", help="also list the pending routines here and print how many there are")
    parser.add_argument("--pins", help="the pinned placeholder addresses (tools/placeholder_pins.inc)")
    parser.add_argument("--game-rules", action="store_true",
                        help="also hold the game's own sources to their rules: each routine in its folder's "
                             "namespace, one name per data address of the image, no constant inside a "
                             "declared record")
    parser.add_argument("--cache", help="take what is known of unchanged inputs from this file (--warm-cache's)")
    parser.add_argument("--warm-cache", action="store_true",
                        help="only read the inputs and write what was found to OUTPUT, for --cache")
    parser.add_argument("output")
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args(argv)
    if args.warm_cache:
        try:
            warm_cache(args.inputs, args.output, args.game_rules)
        except BuildStop as stop:
            sys.exit(str(stop))
        return
    if args.cache:
        with open(args.cache, "rb") as fh:
            CACHE.update(pickle.load(fh))
    try:
        load_pins(args.pins)
        routines, by_address = scan(args.inputs, args.game_rules)
    except BuildStop as stop:
        sys.exit(str(stop))

    write_if_changed(args.output, table_source(by_address))
    symbols = args.symbols or re.sub(r"(_function_table)?\.\w+$", "", args.output) + "_symbols.txt"
    header = "# guest address, qualified name, written or pending, where registered (and, if pending, where declared)"
    write_if_changed(symbols, "\n".join([header] + symbol_lines(by_address.values(), args.root)) + "\n")

    if args.pending_list:
        pending = sorted((r for r in routines if r.pending), key=lambda r: (os.path.dirname(r.path), r.qualified))
        lines = [f"# {len(pending)} pending routines: area, name, guest address, where declared"]
        for r in pending:
            lines.append(f"{relative(os.path.dirname(r.path), args.root)}  {r.qualified}  0x{r.guest:08X}  "
                         f"{relative(r.declared[0], args.root)}:{r.declared[1]}")
        write_if_changed(args.pending_list, "\n".join(lines) + "\n")
        print(f"{len(pending)} routine{'' if len(pending) == 1 else 's'} pending "
              f"(listed in {args.pending_list})")


if __name__ == "__main__":
    main()
