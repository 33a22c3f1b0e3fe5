#!/usr/bin/env python3
"""Which registered readers of the data folder the fuzz harnesses reach, from a coverage run of the replay program
(`tools/fuzz.sh -r`).

usage: fuzz_reach.py --symbols LIST --readers FILE --lcov LCOV [--root DIR] [--build DIR] [--demangler PROGRAM]

LIST is the replay program's symbol list (generated/fuzz_replay_symbols.txt). FILE lists the readers, one a line,
`label: Routine`: a reader is the source file that registers the routine named (plain or qualified), so that the
list holds as files move and take other names; its written routines are the ones counted. LCOV is `llvm-cov export
-format=lcov` of the replay program over the merged profile of the harnesses' replays. For each reader the report
gives its file, the routines of it the harnesses entered of those written there and the ones they did not; then the
readers no harness reaches at all. Exits with 1 when a reader's routine is not found among the written routines.
"""
import argparse
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import coverage_report as cover  # noqa: E402


def read_readers(path):
    readers = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            label, sep, routine = line.partition(": ")
            if not sep or not label.strip() or not routine.strip():
                raise SystemExit(f"fuzz_reach: {path}:{number}: not 'label: Routine': {line}")
            readers.append((label.strip(), routine.strip()))
    return readers


def find(routines, name):
    """The written routines answering to `name`: its qualified name, or its last parts (`Open`, `menu::Open`)."""
    exact = [r for r in routines if r.name == name]
    return exact or [r for r in routines if r.name.endswith("::" + name)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--symbols", required=True)
    parser.add_argument("--readers", required=True)
    parser.add_argument("--lcov", required=True)
    parser.add_argument("--root", action="append", default=[])
    parser.add_argument("--build", action="append", default=[])
    parser.add_argument("--demangler", default="llvm-cxxfilt-16")
    args = parser.parse_args()
    root = [os.path.normpath(os.path.abspath(r)) for r in args.root] or [os.getcwd()]
    build = [os.path.normpath(os.path.abspath(b)) for b in args.build]

    routines = cover.read_symbols(args.symbols)
    functions, _ = cover.read_lcov(args.lcov, root, build)
    plain = cover.demangle([name for _, name in functions], args.demangler)
    in_file = collections.defaultdict(dict)  # qualified name -> {file: entry count}
    for (file, mangled), count in functions.items():
        q = cover.qualified(plain.get(mangled, mangled))
        if q is not None:
            in_file[q][file] = max(in_file[q].get(file, 0), count)

    def entered(r):
        files = in_file.get(r.name, {})
        if r.path in files:
            return files[r.path] > 0
        return len(files) == 1 and next(iter(files.values())) > 0

    by_file = collections.defaultdict(list)
    for r in routines:
        by_file[r.path].append(r)
    status = 0
    rows = []
    for label, name in read_readers(args.readers):
        found = find(routines, name)
        if not found:
            print(f"fuzz_reach: the reader '{label}' names {name}, which is no written game routine", file=sys.stderr)
            status = 1
            continue
        files = sorted({r.path for r in found})
        if len(files) > 1:
            print(f"fuzz_reach: the reader '{label}' names {name}, written in several files ({', '.join(files)}):"
                  " give its qualified name", file=sys.stderr)
            status = 1
            continue
        written = by_file[files[0]]
        reached = [r for r in written if entered(r)]
        rows.append((label, files[0], written, reached))

    width = max([len(label) for label, *_ in rows] + [6])
    print("The readers of the data folder and the harnesses' reach: routines entered of those written in the file")
    for label, path, written, reached in rows:
        print(f"  {label:<{width}}  {len(reached):>3} of {len(written):<3}  {path}")
        missed = [r.name.rsplit("::", 1)[-1] for r in written if r not in reached]
        if reached and missed:
            print(f"  {'':<{width}}  not entered: {', '.join(missed)}")
    none = [label for label, _, _, reached in rows if not reached]
    some = sum(1 for *_, reached in rows if reached)
    print(f"readers: {len(rows)}, reached by the harnesses: {some}, not reached at all: {len(none)}")
    for label in none:
        print(f"  not reached: {label}")
    return status


if __name__ == "__main__":
    sys.exit(main())
