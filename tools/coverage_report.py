#!/usr/bin/env python3
"""The report of tools/coverage.sh: which written game routines ctest and the
game's joined runs executed, read from the coverage build's exports.

usage: coverage_report.py --symbols LIST --run NAME LCOV PROFTEXT [--run ...]
                          [--root DIR] [--build DIR] [--demangler PROGRAM]
                          [--tsv FILE] [--title TEXT]

LIST is a function table's symbol list (generated/<target>_symbols.txt): its
written routines registered under game/ are the ones counted. Each --run names
a set of runs (ctest, joined) with two files of its merged profile (the file
names in them are taken from the source folder, --root, or from the build
folder, --build, for names that climb out of it):
- LCOV, `llvm-cov export -format=lcov` over the programs that ran: the functions
  of every source file with their entry counts (FN, FNDA) and its lines with
  their counts (DA). A routine is executed when the function of its name
  defined in the file that registers it (or, for one defined elsewhere, inline
  in a header, the one file that defines a function of its name) was entered
  at least once.
- PROFTEXT, `llvm-profdata merge -text` of the same profile: every function's
  counters by name, the first one its entry count. This gives the second count,
  by name alone, which must agree with the first.
The report goes to standard output: every routine with whether each run set
executed it, the totals and the second count, a table by room (game/<area>/
<room>, or game/<area> for an area's own files: routines and lines), and the
routines no run set executed. Exits with 1 when the two counts disagree or a
routine has no function of its name in the coverage (or has one in several
files, none of them its own).
"""
import argparse
import collections
import os
import subprocess
import sys


class Routine:
    def __init__(self, address, name, path, line):
        self.address = address
        self.name = name
        self.path = path
        self.line = line
        self.executed = {}  # run name -> bool (first count)
        self.by_name = {}  # run name -> bool (second count)
        self.defined_in = None  # the file that defines it, when another than the one registering it

    @property
    def room(self):
        return room_of(self.path)


def room_of(path):
    """game/<area>/<room> for a file of a room (also one in a folder below it), game/<area> for an area's own."""
    parts = path.split("/")
    if len(parts) <= 3:
        return "/".join(parts[:-1])
    return "/".join(parts[:3])


def read_symbols(path):
    routines = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            if len(fields) < 4 or fields[2] != "written":
                continue
            where = fields[3]
            file, _, number = where.rpartition(":")
            if not file.startswith("game/"):
                continue
            routines.append(Routine(fields[0], fields[1], file, number))
    return routines


def source_path(path, root, build):
    """A coverage file name as a path from the source folder. The build maps the source folder away, so most names
    are already relative to it; the compiler cache hands the compiler the files it names by path relative to the
    build folder (../../game/...), and those are read from there."""
    if os.path.isabs(path):
        path = os.path.normpath(path)
        for base in root:
            if path.startswith(base + os.sep):
                return path[len(base) + 1:]
        return path
    if path.startswith(".."):
        for base in build:
            full = os.path.normpath(os.path.join(base, path))
            for r in root:
                if full.startswith(r + os.sep):
                    return full[len(r) + 1:]
    return os.path.normpath(path)


def read_lcov(path, root, build):
    """(functions: {(file, mangled name): entry count}, lines: {file: (lines with code, lines executed)}). A file may
    come under two names (one compile named it from the source folder, another from the build folder): its lines are
    taken together, a line executed when either executed it."""
    functions = {}
    lines = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("DA:"):
                if current is not None:
                    number, count = line[3:].split(",")[:2]
                    n = int(number)
                    current[n] = current.get(n, False) or int(count) > 0
            elif line.startswith("SF:"):
                file = source_path(line[3:], root, build)
                current = lines.setdefault(file, {})
            elif current is None:
                continue
            elif line.startswith("FN:"):
                name = line[3:].split(",", 1)[1]
                functions.setdefault((file, name), 0)
            elif line.startswith("FNDA:"):
                count, name = line[5:].split(",", 1)
                key = (file, name)
                functions[key] = max(functions.get(key, 0), int(count))
            elif line == "end_of_record":
                current = None
    return functions, {k: (len(v), sum(v.values())) for k, v in lines.items()}


def read_proftext(path):
    """{mangled name: entry count} of a text profile (a local function's name carries its file before a colon)."""
    counts = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        rows = [line.rstrip("\n") for line in f]
    i = 0
    while i < len(rows):
        row = rows[i]
        if not row or row.startswith("#") or row.startswith(":"):
            i += 1
            continue
        # A record: name, hash, counter count, counters (comment lines between them).
        values = []
        j = i + 1
        while j < len(rows) and len(values) < 2:
            if rows[j] and not rows[j].startswith("#"):
                values.append(rows[j])
            j += 1
        if len(values) < 2:
            break
        try:
            n = int(values[1])
        except ValueError:
            i += 1
            continue
        counters = []
        while j < len(rows) and len(counters) < n:
            if rows[j] and not rows[j].startswith("#"):
                counters.append(int(rows[j]))
            j += 1
        name = row.rsplit(":", 1)[-1] if ":" in row and not row.startswith("_Z") else row
        if counters:
            counts[name] = max(counts.get(name, 0), counters[0])
        # Value profile data may follow the counters: skip to the next blank line.
        while j < len(rows) and rows[j]:
            j += 1
        i = j
    return counts


def demangle(names, demangler):
    names = sorted(set(names))
    if not names:
        return {}
    out = subprocess.run([demangler], input="\n".join(names) + "\n", capture_output=True, text=True, check=True)
    plain = out.stdout.split("\n")
    return {name: plain[i] if i < len(plain) else name for i, name in enumerate(names)}


ANONYMOUS = "(anonymous namespace)"


def qualified(demangled):
    """game::fight::Name out of `game::fight::Name(int, float)`; None for what is defined inside a function (a
    lambda's call operator, `game::fight::Name(int)::$_0::operator()(int) const`), which is not the function."""
    text = demangled.replace(ANONYMOUS, "\0")
    cut = text.find("(")
    if cut < 0:
        return text.replace("\0", ANONYMOUS).strip()
    depth = 0
    for end in range(cut, len(text)):
        depth += {"(": 1, ")": -1}.get(text[end], 0)
        if depth == 0:
            break
    if "::" in text[end + 1:]:
        return None
    return text[:cut].replace("\0", ANONYMOUS).strip()


def percent(part, whole):
    return f"{100.0 * part / whole:5.1f}%" if whole else "    -"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--symbols", required=True)
    parser.add_argument("--run", nargs=3, action="append", metavar=("NAME", "LCOV", "PROFTEXT"), required=True)
    parser.add_argument("--demangler", default="llvm-cxxfilt-16")
    parser.add_argument("--root", action="append", default=[],
                        help="a folder the coverage's file names may start with (the source folder)")
    parser.add_argument("--build", action="append", default=[],
                        help="the build folder the programs were compiled in")
    parser.add_argument("--tsv", help="also write every routine as tab-separated rows to this file")
    parser.add_argument("--title", default="")
    args = parser.parse_args()
    root = [os.path.normpath(os.path.abspath(r)) for r in args.root] or [os.getcwd()]
    build = [os.path.normpath(os.path.abspath(b)) for b in args.build]

    routines = read_symbols(args.symbols)
    runs = [name for name, _, _ in args.run]
    exports = {}
    for name, lcov, proftext in args.run:
        exports[name] = (read_lcov(lcov, root, build), read_proftext(proftext))
    mangled = set()
    for (functions, _), counts in exports.values():
        mangled.update(n for _, n in functions)
        mangled.update(counts)
    plain = demangle(mangled, args.demangler)

    missing = []  # routines with no function in their file's coverage
    run_lines = {}
    for name in runs:
        (functions, lines), counts = exports[name]
        run_lines[name] = lines
        in_file = collections.defaultdict(dict)  # qualified name -> {file: entry count}
        for (file, mangled_name), count in functions.items():
            q = qualified(plain.get(mangled_name, mangled_name))
            if q is not None:
                files = in_file[q]
                files[file] = max(files.get(file, 0), count)
        by_name = collections.defaultdict(int)
        for mangled_name, count in counts.items():
            q = qualified(plain.get(mangled_name, mangled_name))
            if q is not None:
                by_name[q] = max(by_name[q], count)
        for r in routines:
            files = in_file.get(r.name, {})
            if r.path in files:
                r.executed[name] = files[r.path] > 0
            elif len(files) == 1:
                # Defined in another file than the one that registers it: inline in a header.
                (r.defined_in, count), = files.items()
                r.executed[name] = count > 0
            else:
                if r not in missing:
                    missing.append(r)
                r.executed[name] = False
            r.by_name[name] = by_name.get(r.name, 0) > 0

    out = sys.stdout
    if args.title:
        print(args.title, file=out)
        print(file=out)
    width = max([len(r.name) for r in routines] + [7])
    print("Every written game routine: its address, whether each run set executed it, its name and file", file=out)
    header = "address     " + "".join(f"{n:<8}" for n in runs) + f"{'routine':<{width}}  file"
    print(header, file=out)
    for r in routines:
        marks = "".join(f"{'yes' if r.executed[n] else 'no':<8}" for n in runs)
        print(f"{r.address:<12}{marks}{r.name:<{width}}  {r.path}:{r.line}", file=out)
    print(file=out)

    total = len(routines)
    game_lines = {}
    for name in runs:
        found = sum(v[0] for f, v in run_lines[name].items() if f.startswith("game/"))
        hit = sum(v[1] for f, v in run_lines[name].items() if f.startswith("game/"))
        game_lines[name] = (found, hit)
    print("Totals", file=out)
    print(f"  written game routines: {total}", file=out)
    for name in runs:
        n = sum(r.executed[name] for r in routines)
        found, hit = game_lines[name]
        print(f"  executed by {name}: {n} of {total} ({percent(n, total).strip()}); lines {hit} of {found}"
              f" ({percent(hit, found).strip()})", file=out)
    never = [r for r in routines if not any(r.executed[n] for n in runs)]
    label = " nor ".join(runs)
    if len(runs) > 1:
        either = total - len(never)
        print(f"  executed by either: {either} ({percent(either, total).strip()})", file=out)
    print(f"  executed by no run ({label}): {len(never)}", file=out)

    agree = True
    second = []
    for name in runs:
        first_n = sum(r.executed[name] for r in routines)
        second_n = sum(r.by_name[name] for r in routines)
        second.append(f"{name} {second_n}")
        if first_n != second_n:
            agree = False
    print(f"  second count, by name over the merged profiles: {', '.join(second)}: "
          f"{'agrees with the totals' if agree else 'DIFFERS from the totals'}", file=out)
    if not agree:
        for name in runs:
            for r in routines:
                if r.executed[name] != r.by_name[name]:
                    print(f"    {name}: {r.name} ({r.path}) executed {r.executed[name]} in its file's coverage, "
                          f"{r.by_name[name]} by name", file=out)
    elsewhere = [r for r in routines if r.defined_in]
    if elsewhere:
        print(f"  routines defined in another file than the one that registers them: {len(elsewhere)}", file=out)
        for r in elsewhere:
            print(f"    {r.name}  registered {r.path}:{r.line}, defined {r.defined_in}", file=out)
    if missing:
        print(f"  routines with no function of their name in their file's coverage: {len(missing)}", file=out)
        for r in missing:
            print(f"    {r.address}  {r.name}  {r.path}:{r.line}", file=out)
    print(file=out)

    rooms = collections.OrderedDict()
    for r in sorted(routines, key=lambda r: r.room):
        rooms.setdefault(r.room, []).append(r)
    room_lines = collections.defaultdict(dict)
    for name in runs:
        for file, (found, hit) in run_lines[name].items():
            if file.startswith("game/"):
                room = room_of(file)
                a, b = room_lines[room].get(name, (0, 0))
                room_lines[room][name] = (a + found, b + hit)
    all_rooms = sorted(set(rooms) | set(room_lines))
    rw = max([len(x) for x in all_rooms] + [4])
    print("By room: routines executed of those written, lines executed of those with code", file=out)
    head = f"{'room':<{rw}}  {'routines':>8}" + "".join(f"  {n:>15}" for n in runs)
    head += f"  {'lines':>7}" + "".join(f"  {n + ' lines':>17}" for n in runs)
    print(head, file=out)

    def row(label, members, lines_of):
        text = f"{label:<{rw}}  {len(members):>8}"
        for n in runs:
            k = sum(r.executed[n] for r in members)
            text += f"  {k:>7} {percent(k, len(members)):>7}"
        found = max((lines_of.get(n, (0, 0))[0] for n in runs), default=0)
        text += f"  {found:>7}"
        for n in runs:
            hit = lines_of.get(n, (0, 0))[1]
            text += f"  {hit:>9} {percent(hit, found):>7}"
        return text

    for room in all_rooms:
        print(row(room, rooms.get(room, []), room_lines.get(room, {})), file=out)
    print(row("all", routines, game_lines), file=out)
    print(file=out)

    print(f"Executed by no run ({label}): {len(never)}", file=out)
    for r in never:
        print(f"  {r.address:<12}{r.name:<{width}}  {r.path}:{r.line}", file=out)

    if args.tsv:
        with open(args.tsv, "w", encoding="utf-8") as f:
            f.write("\t".join(["address", "name", "file", "room", *runs]) + "\n")
            for r in routines:
                f.write("\t".join([r.address, r.name, f"{r.path}:{r.line}", r.room,
                                   *("1" if r.executed[n] else "0" for n in runs)]) + "\n")
    return 0 if agree and not missing else 1


if __name__ == "__main__":
    sys.exit(main())
