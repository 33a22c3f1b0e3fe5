#!/usr/bin/env python3
"""Rewrites include lines after headers moved: every `#include "OLD"` in the
tree becomes `#include "NEW"`, for an exact mapping of paths.

    tools/move_includes.py MAPPING_FILE      # lines "old/path.h new/path.h"
    tools/move_includes.py OLD=NEW ...

A run of include lines that took a new path is kept in sorted order, and a
line that now repeats an include of the same run is dropped. Prints the files
it changed.
"""
import os
import re
import sys

ROOTS = ["game", "tests", "bench", "fuzz", "programs", "host", "runtime", "standins", "include"]


def read_mapping(args):
    mapping = {}
    for a in args:
        if "=" in a:
            old, new = a.split("=", 1)
            mapping[old] = new
            continue
        for line in open(a):
            parts = line.split()
            if len(parts) == 2 and parts[0].endswith(".h"):
                mapping[parts[0]] = parts[1]
    return mapping


def rewrite(text, mapping):
    lines = text.split("\n")
    out, run, touched = [], [], False

    def flush():
        nonlocal run, touched
        if touched:
            seen, kept = set(), []
            for line in sorted(run):
                if line not in seen:
                    seen.add(line)
                    kept.append(line)
            run = kept
        out.extend(run)
        run, touched = [], False

    pattern = re.compile(r'^#include "([^"]+)"(.*)$')
    for line in lines:
        m = pattern.match(line)
        if m:
            path = m.group(1)
            if path in mapping:
                line = '#include "%s"%s' % (mapping[path], m.group(2))
                touched = True
            run.append(line)
        else:
            flush()
            out.append(line)
    flush()
    return "\n".join(out)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    mapping = read_mapping(sys.argv[1:])
    for root in ROOTS:
        for d, _, files in os.walk(root):
            for f in files:
                if not f.endswith((".h", ".cpp", ".cc", ".inc")):
                    continue
                path = os.path.join(d, f)
                text = open(path).read()
                new = rewrite(text, mapping)
                if new != text:
                    open(path, "w").write(new)
                    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
