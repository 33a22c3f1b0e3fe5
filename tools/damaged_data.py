#!/usr/bin/env python3
"""Damaged copies of the fixture game's data folder, each run by matchrun's fight and road.

Each folder is a copy of the fixture game the build writes (the image default.xex and data/main.arc with its inner
archives) with one damage made by a recipe drawn from a seed: the image or an archive cut short, bits flipped, a
range zeroed, rows of a table swapped or copied, absurd counts, sizes and offsets in a table or in a member's words,
a file replaced by a folder, a pipe or a link. Every folder is run twice, `matchrun --data DIR --frames 600` (the
fight) and `matchrun --data DIR --road` (the road), and each run ends in one of these outcomes:

  same       exit 0 and the same frame hashes as the intact folder's run: the damage changed nothing the run reads
  changed    the damage was to bytes no check can tell from good ones (a value of the image, words inside a
             member, a table still in bounds) and the run went on with them, nothing said: exit 0 with hashes
             that differ, or a non-zero exit with matchrun's verdict of what the run did not reach
  noticed    exit 0, the hashes differ, and the log has a warning or an error the intact run does not have
  refused    a non-zero exit with its cause: a warning or an error in the log the intact run does not have, or a
             line of matchrun's own that names the file at fault (default.xex, main.arc, the data folder)

and these are failures:

  crash      the run ended on a signal
  sanitizer  AddressSanitizer or UndefinedBehaviorSanitizer reported (in the sanitizer build)
  hang       the run took longer than its limit: 20 times the intact run's time, at least 10 seconds
  silent     a non-zero exit without a cause; or exit 0 with hashes that differ from the intact run's and nothing
             said where the damage leaves a file that cannot be read as it is: a file cut short, or one replaced by
             a folder, a pipe, a device, an empty file or a link that leads out of the folder or nowhere; or a
             folder that must run as the intact one (its names in another letter case) running otherwise

    tools/damaged_data.py [--matchrun PATH] [--count N | --minutes M] [--seed S] [--jobs J] [--keep DIR]
    tools/damaged_data.py --matchrun PATH --only SEED      # one folder again, its runs' standard error shown

The bounded form (ctest's damaged_data entry) runs a few named folders and a fixed sample of seeds; the full form
runs --count folders or for --minutes. At the end it prints the counts by outcome for each form, and exits 1 when
any run failed (each failure is listed with its seed, its recipe and the end of its standard error, and its folder
is kept under --keep).
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time

IMAGE = "default.xex"
ARCHIVE = os.path.join("data", "main.arc")
ARCHIVE_MAGIC = b"olnk"
SECTOR = 2048
FORMS = {"fight": ["--frames", "600"], "road": ["--road"]}
OUTCOMES = ["same", "changed", "noticed", "refused", "crash", "sanitizer", "hang", "silent"]
FAILURES = {"crash", "sanitizer", "hang", "silent"}
SANITIZER = re.compile(r"ERROR: AddressSanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior)Sanitizer")
STAMP = re.compile(r"^\[[^\]]*\] ")
NAMES_A_FILE = re.compile(r"default\.xex|main\.arc|data folder|game image", re.IGNORECASE)
CAUSE = re.compile(r"^\[[^\]]*\] \[[^\]]*\] \[(warning|error|critical)\] ")
ABSURD = [0, 1, 3, 0x7F, 0x800, 0x7FF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF]


# ---- the fixture's layout ------------------------------------------------------------------------------------------

class Table:
    """An archive's table of contents at `base` in main.arc: its rows are (offset from the data base, size)."""

    def __init__(self, data, base, name):
        self.base, self.name = base, name
        self.count, magic = struct.unpack_from("<I4s", data, base)
        if magic != ARCHIVE_MAGIC:
            raise ValueError("%s at %#x is not an archive" % (name, base))
        self.data_base, self.data_size = struct.unpack_from("<II", data, base + 16)
        self.rows = [struct.unpack_from("<II", data, base + 32 + 16 * i) for i in range(self.count)]

    def row_at(self, i):
        return self.base + 32 + 16 * i

    def member_span(self, i):
        offset, size = self.rows[i]
        return self.base + self.data_base + offset, size


def layout(fixture):
    """The main archive's table and its inner archives' tables, and the members worth damaging: those whose bytes
    are not all alike (the fixture's fillers are)."""
    with open(os.path.join(fixture, ARCHIVE), "rb") as f:
        data = f.read()
    main = Table(data, 0, "main.arc")
    inner = []
    members = []
    for k in range(main.count):
        start, size = main.member_span(k)
        table = Table(data, start, "archive %d" % (k + 1))
        inner.append(table)
        for j in range(table.count):
            at, length = table.member_span(j)
            chunk = data[at:at + length]
            if length >= 8 and chunk.count(chunk[:1]) != len(chunk):
                members.append((table, j, at, length))
    with open(os.path.join(fixture, IMAGE), "rb") as f:
        image = f.read()
    data_offset = struct.unpack_from(">I", image, 8)[0]
    # The image's words that hold something (runs of 64 bytes not all zero), where its values are.
    valued = [at for at in range(data_offset, len(image) - 64, 64) if image[at:at + 64].strip(b"\0")]
    return {"archive": data, "main": main, "inner": inner, "members": members, "image": image,
            "image_data": data_offset, "valued": valued}


# ---- recipes -------------------------------------------------------------------------------------------------------

def patch(path, at, chunk):
    with open(path, "r+b") as f:
        f.seek(at)
        f.write(chunk)


def put_word(path, at, value):
    patch(path, at, struct.pack("<I", value & 0xFFFFFFFF))


def flip_bits(path, rng, start, length, bits):
    with open(path, "r+b") as f:
        spots = []
        for _ in range(bits):
            at = start + rng.randrange(max(1, length))
            f.seek(at)
            byte = f.read(1)
            if not byte:
                continue
            bit = rng.randrange(8)
            f.seek(at)
            f.write(bytes([byte[0] ^ (1 << bit)]))
            spots.append("%#x.%d" % (at, bit))
    return ", ".join(spots)


def some_table(rng, fix):
    return rng.choice([fix["main"]] * 2 + fix["inner"])


def some_member(rng, fix):
    return rng.choice(fix["members"])


def recipe_image_cut(rng, fix, folder):
    size = len(fix["image"])
    keep = rng.choice([0, rng.randrange(1, 24), rng.randrange(24, fix["image_data"] + 1),
                       rng.randrange(fix["image_data"], size)])
    os.truncate(os.path.join(folder, IMAGE), keep)
    return "default.xex cut to %d of its %d bytes" % (keep, size)


def recipe_image_flip(rng, fix, folder):
    path = os.path.join(folder, IMAGE)
    if rng.random() < 0.3:
        spots = flip_bits(path, rng, 0, fix["image_data"], rng.randint(1, 3))
        return "default.xex: header bits flipped at %s" % spots
    at = rng.choice(fix["valued"])
    spots = flip_bits(path, rng, at, 64, rng.randint(1, 8))
    return "default.xex: value bits flipped at %s" % spots


def recipe_image_zero(rng, fix, folder):
    at = rng.choice(fix["valued"]) + rng.randrange(0, 64, 4)
    length = rng.choice([4, 16, 64, 256, 4096])
    patch(os.path.join(folder, IMAGE), at, bytes(length))
    return "default.xex: %d bytes zeroed at %#x" % (length, at)


def recipe_image_field(rng, fix, folder):
    fields = {"data offset": 8, "security offset": 16, "optional header count": 20, "entry point": 28,
              "image base": 36}
    name = rng.choice(sorted(fields))
    value = rng.choice(ABSURD + [len(fix["image"]), len(fix["image"]) + 1])
    patch(os.path.join(folder, IMAGE), fields[name], struct.pack(">I", value))
    return "default.xex: its %s set to %#x" % (name, value)


def recipe_archive_cut(rng, fix, folder):
    size = len(fix["archive"])
    table = some_table(rng, fix)
    keep = rng.choice([0, rng.randrange(1, 32), table.base + rng.randrange(0, 32 + 16 * table.count),
                       rng.randrange(0, size)])
    os.truncate(os.path.join(folder, ARCHIVE), keep)
    return "main.arc cut to %d of its %d bytes" % (keep, size)


def recipe_table_flip(rng, fix, folder):
    table = some_table(rng, fix)
    spots = flip_bits(os.path.join(folder, ARCHIVE), rng, table.base, 32 + 16 * table.count, rng.randint(1, 4))
    return "%s: table bits flipped at %s" % (table.name, spots)


def recipe_table_zero(rng, fix, folder):
    table = some_table(rng, fix)
    span = 32 + 16 * table.count
    at = table.base + rng.randrange(0, span, 4)
    length = rng.choice([4, 8, 16, 32, span])
    patch(os.path.join(folder, ARCHIVE), at, bytes(length))
    return "%s: %d bytes of its table zeroed at %#x" % (table.name, length, at)


def recipe_rows_swap(rng, fix, folder):
    table = some_table(rng, fix)
    i, j = rng.sample(range(table.count), 2)
    path = os.path.join(folder, ARCHIVE)
    a = fix["archive"][table.row_at(i):table.row_at(i) + 16]
    b = fix["archive"][table.row_at(j):table.row_at(j) + 16]
    patch(path, table.row_at(i), b)
    patch(path, table.row_at(j), a)
    return "%s: member rows %d and %d swapped" % (table.name, i, j)


def recipe_rows_copy(rng, fix, folder):
    table = some_table(rng, fix)
    i, j = rng.sample(range(table.count), 2)
    patch(os.path.join(folder, ARCHIVE), table.row_at(j), fix["archive"][table.row_at(i):table.row_at(i) + 16])
    return "%s: member row %d copied over row %d" % (table.name, i, j)


def recipe_table_count(rng, fix, folder):
    table = some_table(rng, fix)
    value = rng.choice(ABSURD + [table.count - 1, table.count + 1, 2 * table.count])
    put_word(os.path.join(folder, ARCHIVE), table.base, value)
    return "%s: member count %d set to %#x" % (table.name, table.count, value & 0xFFFFFFFF)


def recipe_table_member(rng, fix, folder):
    table = some_table(rng, fix)
    i = rng.randrange(table.count)
    offset, size = table.rows[i]
    what = rng.choice(["offset", "size"])
    near = [size - 1, size + 1, size + SECTOR, 2 * size] if what == "size" else [offset + 1, offset + SECTOR,
                                                                                   offset - SECTOR, table.data_size]
    value = rng.choice(ABSURD + near)
    put_word(os.path.join(folder, ARCHIVE), table.row_at(i) + (4 if what == "size" else 0), value)
    return "%s: member %d's %s (%#x) set to %#x" % (table.name, i, what, size if what == "size" else offset,
                                                    value & 0xFFFFFFFF)


def recipe_table_data(rng, fix, folder):
    table = some_table(rng, fix)
    what = rng.choice(["data base", "data size"])
    current = table.data_base if what == "data base" else table.data_size
    value = rng.choice(ABSURD + [current + 1, current - SECTOR, current + SECTOR, current // 2])
    put_word(os.path.join(folder, ARCHIVE), table.base + (16 if what == "data base" else 20), value)
    return "%s: its %s (%#x) set to %#x" % (table.name, what, current, value & 0xFFFFFFFF)


def recipe_member_flip(rng, fix, folder):
    table, j, at, length = some_member(rng, fix)
    spots = flip_bits(os.path.join(folder, ARCHIVE), rng, at, min(length, rng.choice([64, 512, length])),
                      rng.randint(1, 16))
    return "%s member %d (%d bytes): bits flipped at %s" % (table.name, j, length, spots)


def recipe_member_zero(rng, fix, folder):
    table, j, at, length = some_member(rng, fix)
    start = rng.randrange(0, length, 4) if rng.random() < 0.7 else 0
    size = min(length - start, rng.choice([4, 16, 64, 256, 4096, length]))
    patch(os.path.join(folder, ARCHIVE), at + start, bytes(size))
    return "%s member %d (%d bytes): %d bytes zeroed at +%#x" % (table.name, j, length, size, start)


def recipe_member_words(rng, fix, folder):
    """Absurd counts, sizes and offsets in the data files themselves: words of a member, big-endian as the game's
    data are, set to absurd values (its first words most often, where the headers are)."""
    table, j, at, length = some_member(rng, fix)
    path = os.path.join(folder, ARCHIVE)
    words = []
    for _ in range(rng.randint(1, 4)):
        limit = min(length, 64) if rng.random() < 0.6 else length
        offset = rng.randrange(0, max(4, limit - 3), 2 if rng.random() < 0.2 else 4)
        offset = min(offset, length - 4)
        value = rng.choice(ABSURD + [length, length + 1, length - 4, length * 16, rng.randrange(1 << 32)])
        if rng.random() < 0.3:
            patch(path, at + offset, struct.pack(">H", value & 0xFFFF))
            words.append("+%#x=%#06x" % (offset, value & 0xFFFF))
        else:
            patch(path, at + offset, struct.pack(">I", value & 0xFFFFFFFF))
            words.append("+%#x=%#010x" % (offset, value & 0xFFFFFFFF))
    return "%s member %d (%d bytes): words set %s" % (table.name, j, length, " ".join(words))


def recipe_member_swap(rng, fix, folder):
    """Two members of the same size trade their bytes (or one member's bytes copied over another's start)."""
    table, j, at, length = some_member(rng, fix)
    other, k, at2, length2 = some_member(rng, fix)
    size = min(length, length2)
    path = os.path.join(folder, ARCHIVE)
    data = fix["archive"]
    patch(path, at2, data[at:at + size])
    return "%s member %d's first %d bytes copied over %s member %d" % (table.name, j, size, other.name, k)


def replace_with(path, kind, rng, folder):
    elsewhere = os.path.join(os.path.dirname(folder), "elsewhere", os.path.basename(path))
    if kind == "a link outside the folder":
        # What the link leads to is the file (or folder) that stood there.
        if os.path.isdir(path):
            shutil.copytree(path, elsewhere)
        else:
            shutil.copy(path, elsewhere)
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)
    if kind == "a folder":
        os.makedirs(os.path.join(path, "inside"))
    elif kind == "a pipe":
        os.mkfifo(path)
    elif kind == "an empty file":
        open(path, "wb").close()
    elif kind == "a link outside the folder":
        os.symlink(elsewhere, path)
    elif kind == "a dangling link":
        os.symlink(os.path.basename(path) + ".gone", path)
    elif kind == "a link to itself":
        os.symlink(os.path.basename(path), path)
    elif kind == "a link to /dev/zero":
        os.symlink("/dev/zero", path)
    elif kind == "a device":
        os.mknod(path, stat.S_IFCHR | 0o600, os.makedev(1, 5))
    else:
        raise ValueError(kind)


def recipe_not_a_file(rng, fix, folder):
    target = rng.choice([ARCHIVE, ARCHIVE, IMAGE, "data"])
    kinds = ["a folder", "a pipe", "an empty file", "a link outside the folder", "a dangling link", "a link to itself",
             "a link to /dev/zero"]
    if os.geteuid() == 0:
        kinds.append("a device")
    kind = rng.choice(kinds)
    replace_with(os.path.join(folder, target), kind, rng, folder)
    return "%s replaced by %s" % (target, kind)


RECIPES = [
    (recipe_image_cut, 2), (recipe_image_flip, 4), (recipe_image_zero, 3), (recipe_image_field, 2),
    (recipe_archive_cut, 3), (recipe_table_flip, 3), (recipe_table_zero, 2), (recipe_rows_swap, 4),
    (recipe_rows_copy, 3), (recipe_table_count, 3), (recipe_table_member, 4), (recipe_table_data, 2),
    (recipe_member_flip, 8), (recipe_member_zero, 6), (recipe_member_words, 10), (recipe_member_swap, 3),
    (recipe_not_a_file, 4),
]

# Damage that leaves a file that cannot be read as it stands: a run that goes on as if nothing were wrong must say so.
MUST_NOTICE = {recipe_image_cut, recipe_archive_cut, recipe_not_a_file}

# Folders named by what they hold, run first in every form of the tool: damage a user's folder has shown. Each
# says what its runs must do: "any" outcome but a failure, "notice" the damage, or run the "same" as the intact one.
NAMED_EXPECT = {"rows-1-4-swapped": "any", "upper-case-names": "same"}
NAMED = {
    "rows-1-4-swapped": lambda fix, folder: named_rows_swap(fix, folder, 1, 4),
    "pipe-at-main-arc": lambda fix, folder: named_not_a_file(folder, ARCHIVE, "a pipe"),
    "folder-at-main-arc": lambda fix, folder: named_not_a_file(folder, ARCHIVE, "a folder"),
    "link-outside-at-main-arc": lambda fix, folder: named_not_a_file(folder, ARCHIVE, "a link outside the folder"),
    "no-data-folder": lambda fix, folder: (shutil.rmtree(os.path.join(folder, "data")), "the data folder removed")[1],
    "upper-case-names": lambda fix, folder: named_upper_case(folder),
}


def named_rows_swap(fix, folder, i, j):
    table = fix["main"]
    path = os.path.join(folder, ARCHIVE)
    a = fix["archive"][table.row_at(i):table.row_at(i) + 16]
    b = fix["archive"][table.row_at(j):table.row_at(j) + 16]
    patch(path, table.row_at(i), b)
    patch(path, table.row_at(j), a)
    return "main.arc: member rows %d and %d swapped (two inner archives trade places)" % (i, j)


def named_not_a_file(folder, target, kind):
    replace_with(os.path.join(folder, target), kind, None, folder)
    return "%s replaced by %s" % (target, kind)


def named_upper_case(folder):
    os.rename(os.path.join(folder, IMAGE), os.path.join(folder, IMAGE.upper()))
    os.rename(os.path.join(folder, "data", "main.arc"), os.path.join(folder, "data", "MAIN.ARC"))
    os.rename(os.path.join(folder, "data"), os.path.join(folder, "DATA"))
    return "DEFAULT.XEX and DATA/MAIN.ARC in upper case"


def make_folder(fixture, fix, where, job):
    """A copy of the fixture with the damage of `job` (a seed, or a named folder's name): the folder, its recipe in
    words and what its runs must do ("any", "notice" or "same")."""
    folder = os.path.join(where, "game")
    os.makedirs(os.path.join(where, "elsewhere"))
    shutil.copytree(fixture, folder, symlinks=True)
    if isinstance(job, str):
        return folder, NAMED[job](fix, folder), NAMED_EXPECT.get(job, "notice")
    rng = random.Random(job)
    recipes, weights = zip(*RECIPES)
    recipe = rng.choices(recipes, weights)[0]
    return folder, recipe(rng, fix, folder), "notice" if recipe in MUST_NOTICE else "any"


# ---- runs ----------------------------------------------------------------------------------------------------------

class Run:
    def __init__(self, returncode, stdout, stderr, seconds, timed_out):
        self.returncode, self.stdout, self.stderr, self.seconds, self.timed_out = (returncode, stdout, stderr,
                                                                                   seconds, timed_out)
        self.frames = [line for line in stdout.splitlines() if line.startswith("frame ")]
        # The lines that can say a cause: the log's warnings and errors, and matchrun's own lines that name a
        # file of the folder.
        self.causes = {STAMP.sub("", line) for line in stderr.splitlines()
                       if CAUSE.match(line) or (line.startswith("matchrun: ") and NAMES_A_FILE.search(line))}


def run_matchrun(matchrun, folder, form, limit, env):
    started = time.monotonic()
    process = subprocess.Popen([matchrun, "--data", folder, *FORMS[form]], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env, start_new_session=True)
    try:
        out, err = process.communicate(timeout=limit)
        timed_out = False
    except subprocess.TimeoutExpired:
        # The run's whole process group: matchrun and whatever it started.
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        timed_out = True
    return Run(process.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"),
               time.monotonic() - started, timed_out)


def classify(run, intact, expect):
    """The outcome of a run of a damaged folder against the intact folder's run of the same form; `expect` is what
    the damage asks of it ("any", "notice" or "same")."""
    new_causes = run.causes - intact.causes
    if run.timed_out:
        return "hang", "still running after %.0f s" % run.seconds
    sanitizer = SANITIZER.search(run.stderr)
    if sanitizer:
        line = next((l for l in run.stderr.splitlines() if SANITIZER.search(l)), sanitizer.group(0))
        return "sanitizer", line.strip()
    if run.returncode < 0:
        return "crash", "ended by signal %s" % signal.Signals(-run.returncode).name
    if run.returncode == 0:
        if run.frames == intact.frames:
            return "same", ""
        first = next((i for i, (a, b) in enumerate(zip(run.frames, intact.frames)) if a != b),
                     min(len(run.frames), len(intact.frames))) + 1
        if expect == "same":
            return "silent", "its frames differ from the intact folder's from frame %d" % first
        if new_causes:
            return "noticed", sorted(new_causes)[0]
        if expect == "notice":
            return "silent", "exit 0, its frames differ from the intact folder's from frame %d, nothing said" % first
        return "changed", "from frame %d" % first
    if expect != "same" and new_causes:
        return "refused", sorted(new_causes)[0]
    verdict = next((l for l in run.stderr.splitlines() if l.startswith("matchrun: ")), None)
    if expect == "any" and verdict:
        return "changed", verdict
    return "silent", "exit %d with no warning or error beyond the intact run's" % run.returncode


def tail(text, lines=8):
    return "\n".join("      " + l for l in text.rstrip().splitlines()[-lines:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--matchrun", default="build/test/matchrun", help="the matchrun program (build/test/matchrun)")
    parser.add_argument("--fixture", help="the intact fixture game (default: fixture_game beside matchrun)")
    parser.add_argument("--count", type=int, help="damaged folders made from seeds (default 40 without --minutes)")
    parser.add_argument("--minutes", type=float, help="make and run folders for this long")
    parser.add_argument("--seed", type=int, default=1, help="the first seed (the next folders take the next ones)")
    parser.add_argument("--only", help="one folder: a seed or a named folder (%s)" % ", ".join(NAMED))
    parser.add_argument("--no-named", action="store_true", help="leave out the named folders")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("ZUK_JOBS", "0")) or max(1, min(8, (
        os.cpu_count() or 2) // 2)), help="folders run at once (default: $ZUK_JOBS, else half the cores, at most 8)")
    parser.add_argument("--keep", help="where the failing folders are kept (default: damaged_data/ beside matchrun)")
    args = parser.parse_args()

    matchrun = os.path.abspath(args.matchrun)
    fixture = os.path.abspath(args.fixture or os.path.join(os.path.dirname(matchrun), "fixture_game"))
    keep = os.path.abspath(args.keep or os.path.join(os.path.dirname(matchrun), "damaged_data"))
    if not os.access(matchrun, os.X_OK) or not os.path.isfile(os.path.join(fixture, IMAGE)):
        print("damaged_data: no matchrun at %s or no fixture game at %s (build matchrun first)" % (matchrun, fixture),
              file=sys.stderr)
        return 2
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    fix = layout(fixture)
    work = tempfile.mkdtemp(prefix="damaged_data_")
    try:
        # The intact folder's runs: what a damaged folder's run is held against, and the time limits.
        intact = {}
        for form in FORMS:
            run = run_matchrun(matchrun, fixture, form, 600, env)
            if run.returncode != 0 or not run.frames:
                print("damaged_data: the intact fixture's %s run failed (exit %s):\n%s" % (form, run.returncode,
                                                                                         tail(run.stderr)),
                      file=sys.stderr)
                return 1
            intact[form] = run
        limits = {form: max(10.0, 20 * run.seconds) for form, run in intact.items()}

        if args.only is not None:
            jobs = [args.only if args.only in NAMED else int(args.only)]
        else:
            jobs = [] if args.no_named else list(NAMED)
            count = args.count if args.count is not None else (None if args.minutes else 40)
            jobs += list(range(args.seed, args.seed + count)) if count is not None else []
        deadline = time.monotonic() + args.minutes * 60 if args.minutes else None
        print("damaged_data: %s; intact runs %s; limits %s; %d at once" % (
            ("%d folders" % len(jobs)) + (" and more for %g minutes" % args.minutes if deadline and not args.count
                                          else ""),
            ", ".join("%s %.1f s" % (f, r.seconds) for f, r in intact.items()),
            ", ".join("%s %.0f s" % (f, s) for f, s in limits.items()), args.jobs), flush=True)

        counts = {form: {o: 0 for o in OUTCOMES} for form in FORMS}
        failures = []
        lock = threading.Lock()
        next_seed = [max([j for j in jobs if isinstance(j, int)] + [args.seed - 1]) + 1]
        queue = list(jobs)

        def take():
            with lock:
                if deadline and time.monotonic() >= deadline:
                    return None
                if queue:
                    return queue.pop(0)
                if deadline and not args.count and time.monotonic() < deadline:
                    next_seed[0] += 1
                    return next_seed[0] - 1
                return None

        def work_on(job):
            where = tempfile.mkdtemp(dir=work, prefix="%s-" % job)
            folder, recipe, expect = make_folder(fixture, fix, where, job)
            results = []
            for form in FORMS:
                run = run_matchrun(matchrun, folder, form, limits[form], env)
                outcome, why = classify(run, intact[form], expect)
                results.append((form, outcome, why, run))
            failed = [r for r in results if r[1] in FAILURES]
            if failed:
                kept = os.path.join(keep, str(job))
                shutil.rmtree(kept, ignore_errors=True)
                os.makedirs(keep, exist_ok=True)
                shutil.move(where, kept)
            else:
                shutil.rmtree(where, ignore_errors=True)
            return job, recipe, results

        def worker():
            while True:
                job = take()
                if job is None:
                    return
                job, recipe, results = work_on(job)
                with lock:
                    for form, outcome, why, run in results:
                        counts[form][outcome] += 1
                        if outcome in FAILURES:
                            failures.append((job, recipe, form, outcome, why, run))
                            print("damaged_data: %s %s: %s (%s): %s" % (job, form, outcome, recipe, why), flush=True)
                    if args.only is not None:
                        for form, outcome, why, run in results:
                            print("damaged_data: %s %s: %s (%s)%s\n%s" % (job, form, outcome, recipe,
                                                                         ": " + why if why else "",
                                                                         tail(run.stderr, 30)))

        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for future in [pool.submit(worker) for _ in range(args.jobs)]:
                future.result()

        folders = sum(counts["fight"].values())
        print("damaged_data: %d damaged folders" % folders)
        for form in FORMS:
            print("damaged_data: %-5s %s" % (form, ", ".join("%s %d" % (o, counts[form][o]) for o in OUTCOMES)))
        if failures:
            print("damaged_data: %d runs failed (their folders are kept in %s):" % (len(failures), keep))
            for job, recipe, form, outcome, why, run in sorted(failures, key=lambda f: str(f[0])):
                print("  %s %s: %s: %s\n    %s\n%s" % (job, form, outcome, recipe, why, tail(run.stderr)))
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
