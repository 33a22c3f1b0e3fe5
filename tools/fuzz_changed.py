#!/usr/bin/env python3
"""The fuzz harnesses a change reaches (tools/fuzz.sh -c).

usage: fuzz_changed.py --build DIR [--deps FILE] [--root DIR] CHANGED_FILE...

Prints, one a line, every harness whose code includes one of the changed files
(paths relative to the source root). What a harness's code is comes from the
compiler's own dependency lists, which ninja keeps for the build in DIR (or
FILE, the output of `ninja -t deps`):

- the harness's source and every header it includes, directly or through
  other headers;
- for each of those headers, the source files beside it of the same name
  (game/flow/play_record.h -> game/flow/play_record.cpp), and again the headers
  those sources include, and their sources, until nothing new is added.

This follows the calls a harness can make through the headers it sees down to
the code linked behind them, so a change to a reader's source, to a header
under it or to the kit reaches its harnesses, while a change elsewhere in the
game does not. A harness's own corpus (fuzz/corpus/NAME/) reaches it too, and a
change to the harnesses' build (the top CMakeLists.txt or one under fuzz/ or the
libraries' folders, cmake/, the function-table generator) reaches every harness.
"""
import argparse
import collections
import os
import re
import subprocess
import sys

HARNESS_OBJECT = re.compile(r"CMakeFiles/libfuzzer_(\w+)\.dir/(?:.*/)?\1_fuzz\.cpp\.o$")
OBJECT = re.compile(r"CMakeFiles/[^/]+\.dir/(.*)\.o$")
SOURCE_SUFFIXES = (".cpp", ".cc")
# What the harnesses' build is made of (the test and benchmark builds' own files are not).
BUILD_FILES = re.compile(r"^((fuzz|game|runtime|standins|host|include)/(.*/)?)?CMakeLists\.txt$|^cmake/"
                         r"|^tools/gen_function_table\.py$")


def read_deps(text, build, root):
    """{object: [files under root, relative to it]} from `ninja -t deps` output."""
    deps = {}
    current = None
    for line in text.splitlines():
        if not line.startswith(" "):
            current = line.split(":", 1)[0] if ":" in line else None
            if current is not None:
                deps[current] = []
            continue
        path = line.strip()
        if not path or current is None:
            continue
        full = os.path.normpath(path if os.path.isabs(path) else os.path.join(build, path))
        relative = os.path.relpath(full, root)
        if relative.startswith("..") or os.path.isabs(relative):
            continue  # the system's headers
        if os.path.relpath(full, build).split(os.sep)[0] != "..":
            continue  # generated in the build
        deps[current].append(relative)
    return deps


def harness_files(deps):
    """{harness: every file its code is made of}."""
    includes = {}  # source -> the files its object depends on
    harness_sources = {}
    for obj, files in deps.items():
        match = OBJECT.search(obj)
        if not match:
            continue
        tail = match.group(1).split("__/")[-1]
        source = next((f for f in files if f.endswith(SOURCE_SUFFIXES) and f.endswith(tail)), None)
        if source is None:
            continue
        includes[source] = set(files)
        harness = HARNESS_OBJECT.search(obj)
        if harness:
            harness_sources[harness.group(1)] = source
    beside = collections.defaultdict(set)
    for source in includes:
        beside[os.path.splitext(source)[0]].add(source)
    reach = {}
    for name, source in harness_sources.items():
        seen = set(includes[source])
        todo = list(seen)
        while todo:
            for implementation in beside.get(os.path.splitext(todo.pop())[0], ()):
                if implementation in seen:
                    continue
                seen.add(implementation)
                for f in includes[implementation]:
                    if f not in seen:
                        seen.add(f)
                        todo.append(f)
        reach[name] = seen
    return reach


def reached(reach, changed):
    names = set()
    for path in changed:
        path = os.path.normpath(path)
        if BUILD_FILES.search(path):
            return sorted(reach)
        corpus = re.match(r"fuzz/corpus/(\w+)/", path)
        if corpus and corpus.group(1) in reach:
            names.add(corpus.group(1))
        names.update(name for name, files in reach.items() if path in files)
    return sorted(names)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--deps")
    parser.add_argument("--root", default=".")
    parser.add_argument("changed", nargs="*")
    args = parser.parse_args(argv)
    if args.deps:
        with open(args.deps) as f:
            text = f.read()
    else:
        text = subprocess.run(["ninja", "-C", args.build, "-t", "deps"], check=True, capture_output=True,
                              text=True).stdout
    root = os.path.realpath(args.root)
    build = os.path.realpath(os.path.join(root, args.build)) if not os.path.isabs(args.build) else args.build
    reach = harness_files(read_deps(text, build, root))
    for name in reached(reach, args.changed):
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
