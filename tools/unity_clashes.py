#!/usr/bin/env python3
"""Reads the output of a unity build that failed on name clashes and prints the
files to compile by themselves, one per line, for ZUK_GAME_UNITY_ALONE
(CMakeLists.txt) or ZUK_UNITY_ALONE (tests/CMakeLists.txt).

    cmake --build build/test --target game -- -k 0 2>&1 | tee build.log
    tools/unity_clashes.py build.log [--alone ALREADY_LISTED_FILE]

A clash is a compile error in one file (a redefinition, an ambiguous call or
reference, a conflicting declaration) whose note names another file of the
same batch. Of each pair one file is listed, the file in the most pairs first,
so that few files leave their batches; a clash with a helper of a header lists
the file that meets it. Listing a file moves the files after it into other
batches, so build again with the new list until the build passes: a clash
mended by a name of the file's own instead is better where the rename is small.
"""
import argparse
import collections
import os
import re
import sys

ERROR = re.compile(r"(\S+?):\d+:\d+: error: (.*)")
NOTE = re.compile(r"(\S+?):\d+:\d+: note: ")
CLASH = re.compile(r"redefinition of|ambiguating new declaration|call of overloaded|is ambiguous|conflicting declaration"
                   r"|conflicts with a previous declaration")


def relative(path, root):
    path = os.path.normpath(path)
    return os.path.relpath(path, root) if os.path.isabs(path) else path


def clash_pairs(lines, root):
    """(file, other file or None) for each clash the log reports."""
    pairs = []
    for i, line in enumerate(lines):
        m = ERROR.match(line)
        if not m or not CLASH.search(m.group(2)):
            continue
        where = relative(m.group(1), root)
        other = None
        for later in lines[i + 1:i + 12]:
            if ERROR.match(later):
                break
            n = NOTE.match(later)
            if n and relative(n.group(1), root) != where:
                other = relative(n.group(1), root)
                break
        pairs.append((where, other))
    return pairs


def files_to_list(pairs, alone):
    listed = set(alone)
    edges = []
    for where, other in pairs:
        if other is None or not other.endswith(".cpp"):
            listed.add(where)
        else:
            edges.append((where, other))
    edges = [e for e in edges if e[0] not in listed and e[1] not in listed]
    while edges:
        count = collections.Counter(f for e in edges for f in e)
        top = count.most_common(1)[0][0]
        listed.add(top)
        edges = [e for e in edges if top not in e]
    return sorted(listed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log", help="the build's output")
    parser.add_argument("--alone", help="a file with the files listed already, one per line")
    parser.add_argument("--root", default=os.getcwd(), help="the source folder (default: the current folder)")
    args = parser.parse_args()
    with open(args.log, errors="replace") as f:
        lines = f.read().splitlines()
    alone = []
    if args.alone:
        with open(args.alone) as f:
            alone = [line.strip() for line in f if line.strip()]
    for path in files_to_list(clash_pairs(lines, os.path.abspath(args.root)), alone):
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
