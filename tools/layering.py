#!/usr/bin/env python3
"""layering.py [--root DIR] [--exceptions FILE] [--arrows]: holds the house to its layering
rule, which it reads from the "Layering" section of docs/architecture.md.

The rule's floor table names the rooms (each folder of game/ and the folders beside it) from
the ground up. A file includes only its own room's files and those of rooms on lower floors;
a file of game/ includes from outside game/ only what the rule's paragraph on outside headers
allows. Tests, the build's output and the generated files stand beside the house: includes of
them are not held to the floors.

The check fails on an include that runs up (or across to another room of its floor), on a game
file's include of an outside header the rule does not allow, on a folder that stands on no
floor, and on a line of the exceptions (tools/layering_exceptions.txt: the including file and
the include as it is written, one pair a line) whose include is gone: the list only shrinks.

--arrows prints the pairs of rooms whose includes run back up, with the files behind each
(listed exceptions or not), and the game files' outside includes the rule does not allow.
--strike strikes the exceptions no longer needed from the list (and a comment left heading none)."""
import argparse
import collections
import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".cpp", ".cc")
# Beside the house: no room, and an include of them is no arrow.
BESIDE = ("tests/", "generated/", "build/", "cmake/", "docs/", "tools/fixture_game/data/")
# Where an include is looked for, after the including file's own folder: the project's root,
# the guest kit's and the runtime interface's folder, and the tests' (their shared support).
SEARCH = ("", "include/", "tests/")

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', re.M)
FLOOR_ROW = re.compile(r"^\|\s*(\d+)\s*\|([^|]*)\|")
ROOM = re.compile(r"`([\w./-]+/)`")
OUTSIDE = "**What game code includes from outside `game/`**"

# The C++ standard library's headers (and the C library's, as C++ spells them).
STANDARD = set(
    "algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes "
    "climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg "
    "cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected "
    "filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream "
    "istream iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional "
    "ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span "
    "sstream stack stdexcept stop_token streambuf string string_view syncstream system_error thread tuple "
    "type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector version".split())
# The compiler's own headers: its vector instructions.
COMPILER = re.compile(r"^[a-z0-9]*intrin\.h$")


class Rule:
    """The floors of the rooms and the outside headers game code may include."""

    def __init__(self, floors, allowed, refused):
        self.floors = floors  # room ("game/fight/", "host/") -> floor number
        self.allowed = allowed  # glob patterns of outside headers game code may include
        self.refused = refused  # paths among them the rule keeps from game code

    def room(self, path):
        best = None
        for room in self.floors:
            if path.startswith(room) and (best is None or len(room) > len(best)):
                best = room
        return best

    def outside_allowed(self, path):
        """Whether a game file may include `path`, a file outside game/ (its path in the tree)."""
        spelled = path[len("include/"):] if path.startswith("include/") else path
        if path in self.refused or spelled in self.refused:
            return False
        return any(fnmatch.fnmatch(spelled, p) or fnmatch.fnmatch(path, p) for p in self.allowed)


def read_rule(doc_path):
    """The rule as the "Layering" section of `doc_path` writes it."""
    with open(doc_path, encoding="utf-8") as f:
        text = f.read()
    start = text.find("\n## Layering")
    if start < 0:
        raise SystemExit(f"{doc_path}: no section \"## Layering\" to read the rule from")
    end = text.find("\n## ", start + 1)
    section = text[start:end if end > 0 else len(text)]
    floors = {}
    for line in section.splitlines():
        m = FLOOR_ROW.match(line)
        if m:
            for room in ROOM.findall(m.group(2)):
                floors[room] = int(m.group(1))
    if not floors:
        raise SystemExit(f"{doc_path}: the Layering section has no floor table (rows \"| 1 | `room/` |\")")
    at = section.find(OUTSIDE)
    if at < 0:
        raise SystemExit(f"{doc_path}: the Layering section has no paragraph beginning {OUTSIDE}")
    paragraph = section[at + len(OUTSIDE):].split("\n\n")[0]
    # What the paragraph names before "except" game code may include; what it names after it, up to
    # "Never", it may not.
    allowed_part, *rest = re.split(r"\bexcept\b", paragraph, maxsplit=1)
    refused_part = re.split(r"\bNever\b", rest[0])[0] if rest else ""
    allowed = [p.replace("<library>", "*") for p in re.findall(r"`([^`]+)`", allowed_part)]
    refused = set(re.findall(r"`([^`]+)`", refused_part))
    return Rule(floors, allowed, refused)


def house_files(root):
    """The sources of the house: every C++ file not beside it, by its path from `root`."""
    found = []
    for folder, folders, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        rel = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        folders[:] = sorted(d for d in folders if not d.startswith(".") and not (rel + d + "/").startswith(BESIDE))
        found.extend(rel + name for name in sorted(files) if name.endswith(SOURCE_SUFFIXES))
    return found


def resolve(root, including, spelled):
    """The path (from `root`) of the file an include names, or None when it names none."""
    candidates = [os.path.join(os.path.dirname(including), spelled)] + [s + spelled for s in SEARCH]
    for candidate in candidates:
        path = os.path.normpath(candidate).replace(os.sep, "/")
        if not path.startswith("../") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


def read_exceptions(path):
    """{(including file, include as written): line number} of the exceptions file."""
    found = {}
    if not os.path.exists(path):
        return found
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#")[0].split()
            if not words:
                continue
            if len(words) != 2:
                raise SystemExit(f"{path}:{number}: expected the including file and the include, got: {line.strip()}")
            found[(words[0], words[1])] = number
    return found


def strike(path, numbers):
    """Rewrites the exceptions file at `path` without the lines `numbers`, and without a comment
    that then heads no exception (a comment block followed by a blank line or the end)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    kept = [line for number, line in enumerate(lines, 1) if number not in numbers]
    out, block = [], []
    for line in kept + [""]:
        if line.startswith("#"):
            block.append(line)
            continue
        if line.strip() or not block or not out:
            out.extend(block)
        block = []
        out.append(line)
    while out and not out[-1].strip():
        out.pop()
    text = "\n".join(out) + "\n"
    text = re.sub(r"\n{3,}", "\n\n", text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def scan(root, rule):
    """(faults, arrows, outside): folders on no floor, the includes that climb by (from room,
    to room) with their (file, include) pairs, and the game files' refused outside includes."""
    faults, arrows, outside = [], collections.defaultdict(list), []
    unfloored = set()
    for path in house_files(root):
        room = rule.room(path)
        if room is None or (path.startswith("game/") and room == "game/"):
            top = "/".join(path.split("/")[:2 if path.startswith("game/") else 1])
            if "/" in path and top not in unfloored:
                unfloored.add(top)
                faults.append(f"{top}/ stands on no floor: give it a row of the floor table")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        game = path.startswith("game/")
        for m in INCLUDE.finditer(text):
            kind, spelled = m.group(1), m.group(2)
            if kind == "<":
                if game and spelled not in STANDARD and not COMPILER.match(spelled):
                    outside.append((path, spelled))
                continue
            target = resolve(root, path, spelled)
            if target is None or target.startswith(BESIDE):
                if game and (target is None or not target.startswith("game/")):
                    outside.append((path, spelled))
                continue
            to = rule.room(target)
            if game and not target.startswith("game/") and not rule.outside_allowed(target):
                outside.append((path, spelled))
                continue
            if to is None or to == room:
                continue
            if rule.floors[to] >= rule.floors[room]:
                arrows[(room, to)].append((path, spelled))
    return faults, arrows, outside


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--rule", help="the document whose Layering section holds the rule "
                        "(default: docs/architecture.md of the root)")
    parser.add_argument("--exceptions", help="default: tools/layering_exceptions.txt of the root")
    parser.add_argument("--arrows", action="store_true", help="list the arrows that run back up and the refused "
                        "outside includes instead of checking")
    parser.add_argument("--strike", action="store_true", help="strike the exceptions no longer needed, then check")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    rule = read_rule(args.rule or os.path.join(root, "docs", "architecture.md"))
    exceptions_path = args.exceptions or os.path.join(root, "tools", "layering_exceptions.txt")
    exceptions = read_exceptions(exceptions_path)
    faults, arrows, outside = scan(root, rule)

    if args.arrows:
        print(f"{len(arrows)} pairs of rooms whose includes run back up:")
        for (a, b), pairs in sorted(arrows.items(), key=lambda x: (-len({p for p, _ in x[1]}), x[0])):
            files = sorted({p for p, _ in pairs})
            print(f"{a} -> {b} ({len(files)} files)")
            for p in files:
                print(f"    {p} -> {', '.join(sorted(s for q, s in pairs if q == p))}")
        files = sorted({p for p, _ in outside})
        print(f"{len(files)} game files include outside headers the rule does not allow:")
        for p in files:
            print(f"    {p} -> {', '.join(sorted(s for q, s in outside if q == p))}")
        return 0

    used = set()
    for (a, b), pairs in sorted(arrows.items()):
        for path, spelled in pairs:
            if (path, spelled) in exceptions:
                used.add((path, spelled))
            else:
                how = "call up through its door (game/doors/) or move" if b.startswith("game/") else "move"
                faults.append(f"{path}: includes {spelled}, which runs up from {a} (floor {rule.floors[a]}) to "
                              f"{b} (floor {rule.floors[b]}): {how} what it takes")
    for path, spelled in outside:
        if (path, spelled) in exceptions:
            used.add((path, spelled))
        else:
            faults.append(f"{path}: includes {spelled}, an outside header game code may not include")
    rel = os.path.relpath(exceptions_path, root)
    stale = {number for pair, number in exceptions.items() if pair not in used}
    if args.strike and stale:
        strike(exceptions_path, stale)
        print(f"layering: struck {len(stale)} exceptions no longer needed from {rel}")
        exceptions = {pair: number for pair, number in exceptions.items() if number not in stale}
    for pair, number in sorted(exceptions.items(), key=lambda x: x[1]):
        if pair not in used:
            faults.append(f"{rel}:{number}: {pair[0]} no longer includes {pair[1]} against the rule: "
                          "strike the line")
    if faults:
        print("The layering rule (docs/architecture.md, \"Layering\") does not hold:", file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    print(f"layering: holds; {len(arrows)} pairs of rooms run back up, through {len(exceptions)} listed exceptions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
