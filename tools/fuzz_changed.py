#!/usr/bin/env python3
"""The fuzz harnesses a change reaches (tools/fuzz.sh -c).

usage: fuzz_changed.py --build DIR [--deps FILE] [--symbols FILE] [--root DIR] CHANGED_FILE...

Prints, one a line, every harness whose code includes one of the changed files
(paths relative to the source root). What a harness's code is comes from the
compiler's own dependency lists, which ninja keeps for the build in DIR (or
FILE, the output of `ninja -t deps`), and from the symbols of the objects
(`nm -A -g` over them, or its output in --symbols FILE):

- the harness's source and every header it includes, directly or through
  other headers;
- the sources of the library objects that define what the harness's own
  object calls or uses (wherever the header declaring it lives);
- for each header so far, the source files beside it of the same name
  (game/flow/play_record.h -> game/flow/play_record.cpp), and again the headers
  those sources include, and their sources, until nothing new is added.

Following every symbol of every object instead would reach nearly the whole
game from any harness (the game's objects call each other densely), so past the
harness's own calls the headers lead.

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


def object_sources(deps):
    """{object: its source} for the objects compiled from a source under the root."""
    sources = {}
    for obj, files in deps.items():
        match = OBJECT.search(obj)
        if not match:
            continue
        tail = match.group(1).split("__/")[-1]
        source = next((f for f in files if f.endswith(SOURCE_SUFFIXES) and f.endswith(tail)), None)
        if source is not None:
            sources[obj] = source
    return sources


def read_symbols(text):
    """({symbol: the object defining it}, {object: the symbols it uses}) from `nm -A -g` output."""
    defined, used = {}, collections.defaultdict(set)
    for line in text.splitlines():
        match = re.match(r"(.+?\.o):\s*(?:[0-9a-fA-F]+)?\s+([A-Za-z])\s+(\S+)$", line)
        if not match:
            continue
        obj, kind, symbol = match.groups()
        obj = os.path.normpath(obj)
        if kind == "U":
            used[obj].add(symbol)
        elif kind in "TDBRGS":  # a strong definition (weak and inline ones are in every user)
            defined.setdefault(symbol, obj)
    return defined, used


def harness_files(deps, symbols=""):
    """{harness: every file its code is made of}."""
    sources = object_sources(deps)
    includes = {sources[obj]: set(deps[obj]) for obj in sources}  # source -> what its object depends on
    defined, used = read_symbols(symbols)
    harness_objects = {}
    for obj in sources:
        harness = HARNESS_OBJECT.search(obj)
        if harness:
            harness_objects[harness.group(1)] = obj
    beside = collections.defaultdict(set)
    for source in includes:
        beside[os.path.splitext(source)[0]].add(source)
    reach = {}
    for name, obj in harness_objects.items():
        seen = set(includes[sources[obj]])
        for symbol in used.get(os.path.normpath(obj), ()):
            definer = defined.get(symbol)
            if definer in sources and not HARNESS_OBJECT.search(definer):
                seen.add(sources[definer])
                seen.update(includes[sources[definer]])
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
    parser.add_argument("--symbols")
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
    deps = read_deps(text, build, root)
    if args.symbols:
        with open(args.symbols) as f:
            symbols = f.read()
    else:
        # The libraries' and the harnesses' objects (the generated function tables name every routine).
        objects = [obj for obj in object_sources(deps) if os.path.exists(os.path.join(build, obj))]
        symbols = subprocess.run(["nm", "-A", "-g"] + objects, cwd=build, capture_output=True, text=True).stdout
    reach = harness_files(deps, symbols)
    for name in reached(reach, args.changed):
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
