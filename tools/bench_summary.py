#!/usr/bin/env python3
"""The benchmarks' ratios and counts at a glance: reads the per-program
records ./bench.sh keeps (RESULTS/<program>.ratios.tsv, written by each
benchmark program's --ratio_record), prints one table (pair or count, value
per round, median for a ratio and the most for a count, goal, within or
above) and writes it to RESULTS/summary.txt, and draws the median ratios as a
bar chart with each goal marked in RESULTS/summary.svg (counts, often 0, are
in the table only). Below the table, one line per frame benchmark gives
its frame step's CPU time per frame as a share of the 16.7 ms frame (the
median and the 99th percentile, the most of the rounds, each with its goal)
and, for a benchmark that reports them, the share of its time spent in the
kernel (the state hash's page tracking) and what a frame allocates on the
host and on the guest heap.

    tools/bench_summary.py RESULTS

Goals are for reading: the exit code is 0 whenever the records could be read.

A pair whose goal lies below what its work costs at its least has a floor
(FLOORS below): the same work at its least against the same baseline, a pair
its program also records. Beneath such a pair the table prints the floor's
median and one line saying why the goal is beyond reach (or, for a pair
within its goal whose floor is kept for reading, what the work costs at its
least).
"""

import html
import math
import statistics
import sys
from pathlib import Path


def read_records(folder):
    """Rows of (kind, program, candidate, baseline, goal, [value per round]):
    kind "ratio" (candidate / baseline, goal 0: none) or "count" (a
    benchmark's counter, named in the baseline's place, at most the goal)."""
    rows = []
    for path in sorted(folder.glob("*.ratios.tsv")):
        program = path.name[: -len(".ratios.tsv")]
        for number, line in enumerate(path.read_text().splitlines(), 1):
            if not line.strip():
                continue
            fields = line.split("\t")
            try:
                if fields[0] not in ("ratio", "count"):
                    raise ValueError(fields[0])
                goal = float(fields[3])
                values = [float(v) for v in fields[4:]]
            except (IndexError, ValueError):
                raise SystemExit(f"{path}:{number}: not a ratio or count record: {line!r}")
            if not values:
                continue
            rows.append((fields[0], program, fields[1], fields[2], goal, values))
    return rows


# (program, candidate, baseline) of a pair -> (floor candidate, floor baseline,
# why the goal is beyond reach). The floor pair has the pair's baseline, so
# the two medians read side by side: a floor at or above the goal means no
# candidate doing the pair's work reaches it.
FLOORS = {
    ("bench_task", "BM_RunTaskList", "BM_HostListWalk"): (
        "BM_GuestDispatchWalk",
        "BM_HostListWalk",
        "the bare walk of the guest nodes, each update called by address and nothing else, is already above 2x the "
        "host walk",
    ),
    ("bench_task", "BM_RunTaskList", "BM_GuestDispatchWalk"): (
        "BM_GuestRunnerFloor",
        "BM_GuestDispatchWalk",
        "the records every visit must write (the flags handed down, the running-task record, the anchor, the in-view "
        "and in-hook bytes, the counter) cost more than half the bare walk on their own",
    ),
    ("bench_galleries", "BM_PictureGridFrame", "BM_NativePictureGridFrame"): (
        "BM_PictureGridFloor",
        "BM_NativePictureGridFrame",
        "the native frame's work walked over its 48 tasks in guest records by the least a runner does is above 3x "
        "the native frame: the walk alone costs more than twice the gallery's own work",
    ),
    ("bench_galleries", "BM_ItemListFrame", "BM_NativeItemListFrame"): (
        "BM_ItemListFloor",
        "BM_NativeItemListFrame",
        "the native frame's work walked over its nine tasks in guest records by the least a runner does is already "
        "about 3x the native frame or more: the run's two timer reads alone are a quarter of the list frame",
    ),
    ("bench_option_page", "BM_OptionPageFrame", "BM_NativeOptionPageFrame"): (
        "BM_OptionPageFloor",
        "BM_NativeOptionPageFrame",
        "the frame's reads and writes on the guest records, written inline with no call between them, already take "
        "about 3x the native frame; the page's 34 calls of separate routines come on top",
    ),
    ("bench_object_pool", "BM_BlockPoolChurn<0>", "BM_HostFreeListChurn"): (
        "BM_HostLongestRunChurn",
        "BM_HostFreeListChurn",
        "the pool's placement rule alone in host code (each take and give finds its group's longest free run again, "
        "as the blocks the game is handed depend on it) takes most of the 3x or more against a list that never looks "
        "for a run; the guest records and handle words come on top",
    ),
    ("bench_kit", "BM_BigEndianLoadStore", "BM_NativeLoadStore"): (
        "BM_NativeSwappedLoadStore",
        "BM_NativeLoadStore",
        "the same loop on host words with each word's two byte swaps written by hand (one shuffle of four words "
        "each way) is already above 1.2x the plain loop; the guest view adds nothing measurable to the swaps",
    ),
    ("bench_option_page", "BM_CursorMove", "BM_NativeCursorMove"): (
        "BM_CursorMoveFloor",
        "BM_NativeCursorMove",
        "the move's reads and writes on the guest record written inline (the previous index stored, the step, the "
        "value and each target of the 0-ended list in guest byte order, the change routine's word) already take "
        "about 3x the native move",
    ),
    ("bench_math", "BM_GuestTransformPoint", "BM_NativeTransformPoint"): (
        "BM_GuestTransformPointFloor",
        "BM_NativeTransformPoint",
        "the transform's arithmetic on the guest records with nothing else (the four rows and the point swapped from "
        "guest byte order, the result swapped back: six byte shuffles a call the host routine does not have) is "
        "already about 1.5x to 1.7x the host routine; the routine's two tests before its work add nothing measurable",
    ),
    ("bench_ground", "BM_GetGroundPlaneMisses", "BM_PlainLookUpMisses"): (
        "BM_GuestMissFloor",
        "BM_PlainLookUpMisses",
        "a miss must read the stage flags and the grid's header through guest records and store both probe points "
        "in guest byte order; those alone are above 2x the plain miss",
    ),
    ("bench_kit", "BM_PlaceholderCall", "BM_IndirectTableCall"): (
        "BM_PlaceholderCallFloor",
        "BM_IndirectTableCall",
        "the placeholder call at its least (its table entry read and called with no test, "
        "the host table's address the one load beside the table call's) already costs about the table call, and "
        "the call adds to it only the table's and the entry's two tests",
    ),
}


def number(value):
    """Two decimals, or three significant digits for the small ratios."""
    return f"{value:.2f}" if value >= 0.1 else f"{value:.3g}"


def verdict(kind, value, goal):
    if kind == "count":
        if goal < 0:
            return "no goal"
        return "within" if value <= goal else "above"
    if goal <= 0:
        return "no goal"
    return "within" if value <= goal else "above"


def result(kind, values):
    """A ratio's median over the rounds; a count's most."""
    return max(values) if kind == "count" else statistics.median(values)


def floor_of(rows, program, candidate, baseline):
    """The floor's record of a pair (its rounds) and why, or None."""
    entry = FLOORS.get((program, candidate, baseline))
    if entry is None:
        return None
    floor_candidate, floor_baseline, why = entry
    for kind, p, c, b, _, values in rows:
        if kind == "ratio" and (p, c, b) == (program, floor_candidate, floor_baseline):
            return floor_candidate, floor_baseline, values, why
    return None


def table(rows):
    header = ("program", "pair or count", "per round", "result", "goal", "")
    lines = []
    # Lines printed beneath a row (its floor, and why), by the row's index.
    beneath = {}
    for kind, program, candidate, baseline, goal, values in rows:
        if kind == "ratio":
            floor = floor_of(rows, program, candidate, baseline)
            if floor is not None:
                floor_candidate, floor_baseline, floor_values, why = floor
                # A pair within its goal prints its floor for reading only.
                within = goal <= 0 or result("ratio", values) <= goal
                beneath[len(lines)] = [
                    f"    floor {floor_candidate} / {floor_baseline}: {number(result('ratio', floor_values))} "
                    f"({' '.join(number(v) for v in floor_values)})",
                    f"    {'the work at its least' if within else 'why the goal is beyond reach'}: {why}",
                ]
        value = result(kind, values)
        if kind == "count":
            name, shown = f"{candidate}: {baseline}", f"most {value:g}"
            goal_text = f"<= {goal:g}" if goal >= 0 else "-"
            rounds = " ".join(f"{v:g}" for v in values)
        else:
            name, shown = f"{candidate} / {baseline}", number(value)
            goal_text = f"<= {number(goal)}" if goal > 0 else "-"
            rounds = " ".join(number(v) for v in values)
        lines.append((program, name, rounds, shown, goal_text, verdict(kind, value, goal)))
    widths = [max(len(str(c)) for c in column) for column in zip(header, *lines)]
    out = []
    for row in [header, tuple("-" * w for w in widths)]:
        out.append("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
    for index, row in enumerate(lines):
        out.append("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
        out.extend(beneath.get(index, []))
    ratio_lines = [line for line, row in zip(lines, rows) if row[0] == "ratio"]
    count_lines = [line for line, row in zip(lines, rows) if row[0] == "count"]
    within = sum(1 for r in ratio_lines if r[5] == "within")
    above = sum(1 for r in ratio_lines if r[5] == "above")
    out.append("")
    out.append(
        f"{len(ratio_lines)} pairs: {within} within their goals, {above} above, "
        f"{len(ratio_lines) - within - above} without a goal"
    )
    if count_lines:
        counted = sum(1 for r in count_lines if r[5] == "within")
        over = sum(1 for r in count_lines if r[5] == "above")
        line = f"{len(count_lines)} counts: {counted} within their goals, {over} above"
        if counted + over < len(count_lines):
            line += f", {len(count_lines) - counted - over} without a goal"
        out.append(line)
    return "\n".join(out) + "\n"


# The counts that make a frame line: the frame step's shares of the frame,
# and the kernel's share of a benchmark's time.
FRAME_COUNTS = (("median frame share", "median"), ("p99 frame share", "p99"), ("pass kernel share", "kernel share"))
# Counts shown on a frame line when the benchmark has one: what a frame
# allocates on the host and on the guest heap.
FRAME_ALLOCATIONS = (("host allocations per frame", "host allocations"),
                     ("guest allocations per frame", "guest allocations"))
# Counts shown on a frame line, for reading, when the benchmark sets its
# loading frames apart (frames in which the game's loader is busy).
LOADING_FRAMES = (("loading frames", "loading frames"),
                  ("host allocations per loading frame", "host per loading frame"),
                  ("guest allocations per loading frame", "guest per loading frame"),
                  ("loading median frame share", "loading median"),
                  ("loading p99 frame share", "loading p99"))
# Why the loading frames allocate, printed beneath the frame lines that show them.
LOADING_WHY = (
    "the loading frames are those the game's loader is busy in (a file read queued or in flight, a fighter's "
    "models built from its file, a texture set built from loaded data, a file opened, GPU memory made) or its "
    "storage job runs in (a save or a load of the progress, with its message box): the loader and the job take "
    "their blocks from the guest heap by design, and the host checks a model file's layout before it is built; "
    "they are timed apart, and the steady frames, whose median and 99th percentile the goals hold, are held to "
    "no allocation"
)


def frame_lines(rows):
    """One line per benchmark that reports a frame count, in the order met,
    with its allocations per frame when it reports them."""
    found, allocations = {}, {}
    for kind, program, candidate, baseline, goal, values in rows:
        if kind != "count":
            continue
        for counter, label in FRAME_COUNTS:
            if baseline == counter:
                found.setdefault((program, candidate), {})[label] = (result(kind, values), goal)
        for counter, label in FRAME_ALLOCATIONS + LOADING_FRAMES:
            if baseline == counter:
                allocations.setdefault((program, candidate), {})[label] = (result(kind, values), goal)
    if not found:
        return ""
    out = ["", "Frame steps (CPU time per frame as a share of a 16.7 ms frame, the most of the rounds):"]
    loading_shown = False
    for (program, candidate), counts in found.items():
        counts = {**counts, **allocations.get((program, candidate), {})}
        parts = []
        for _, label in FRAME_COUNTS + FRAME_ALLOCATIONS:
            if label in counts:
                value, goal = counts[label]
                parts.append(f"{label} {number(value)} (<= {number(goal)}, {verdict('count', value, goal)})")
        loading = [(label, counts[label][0]) for _, label in LOADING_FRAMES if label in counts]
        if loading and loading[0][1] > 0:
            loading_shown = True
            parts.append(f"{loading[0][0]} {loading[0][1]:g}: "
                         + ", ".join(f"{label} {number(value)}" for label, value in loading[1:]))
        out.append(f"  {program}: {candidate}: " + ", ".join(parts))
    if loading_shown:
        out.append(f"  (why the loading frames allocate: {LOADING_WHY})")
    return "\n".join(out) + "\n"


# The labels' font size, and the most a character of it takes across (sans-serif's
# wide letters: 0.62 em), so that the margin holds the longest label whole.
FONT_SIZE = 11
CHARACTER_WIDTH = 0.62 * FONT_SIZE
# Longer labels are cut, with the whole label as the bar's tooltip.
LONGEST_LABEL = 120


def label_of(program, candidate, baseline):
    label = f"{program}: {candidate} / {baseline}"
    return label if len(label) <= LONGEST_LABEL else label[: LONGEST_LABEL - 3] + "..."


def svg(rows):
    """A horizontal bar a pair, on a logarithmic ratio axis, with the goal as a mark."""
    rows = [row[1:] for row in rows if row[0] == "ratio"]
    longest = max((len(label_of(*row[:3])) for row in rows), default=0)
    right, top, row_height, axis_width = 40, 50, 18, 560
    # The labels end at the bars: the margin before them is as wide as the longest.
    left = max(120, math.ceil(12 + CHARACTER_WIDTH * longest))
    values = []
    for _, _, _, goal, ratios in rows:
        values.append(statistics.median(ratios))
        if goal > 0:
            values.append(goal)
    positive = [v for v in values if v > 0] or [1.0]
    low = 10 ** math.floor(math.log10(min(positive)))
    high = 10 ** math.ceil(math.log10(max(positive)))
    if high <= low:
        high = low * 10

    def x(value):
        value = min(max(value, low), high)
        return left + axis_width * (math.log10(value) - math.log10(low)) / (math.log10(high) - math.log10(low))

    height = top + row_height * len(rows) + 40
    width = left + axis_width + right
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'font-family="sans-serif" font-size="{FONT_SIZE}">',
        f'<rect width="{width}" height="{height}" fill="white"/>',
        f'<text x="{left}" y="20" font-size="14">Median ratio per pair (logarithmic); '
        f"the black mark is the goal</text>",
    ]
    decade = low
    while decade <= high * 1.0001:
        gx = x(decade)
        parts.append(f'<line x1="{gx:.1f}" y1="{top - 6}" x2="{gx:.1f}" y2="{height - 34}" stroke="#ddd"/>')
        parts.append(f'<text x="{gx:.1f}" y="{top - 10}" text-anchor="middle">{decade:g}</text>')
        decade *= 10
    for i, (program, candidate, baseline, goal, ratios) in enumerate(rows):
        median = statistics.median(ratios)
        y = top + i * row_height
        colour = {"within": "#4a9a4a", "above": "#c84040", "no goal": "#999"}[verdict("ratio", median, goal)]
        whole = f"{program}: {candidate} / {baseline}"
        label = html.escape(label_of(program, candidate, baseline))
        parts.append(f'<text x="{left - 6}" y="{y + 12}" text-anchor="end">{label}</text>')
        parts.append(
            f'<rect x="{left}" y="{y + 3}" width="{max(x(median) - left, 1):.1f}" height="{row_height - 6}" '
            f'fill="{colour}"><title>{html.escape(whole)}: {median:.3g}</title></rect>'
        )
        parts.append(f'<text x="{x(median) + 4:.1f}" y="{y + 12}">{number(median)}</text>')
        if goal > 0:
            gx = x(goal)
            parts.append(f'<line x1="{gx:.1f}" y1="{y + 1}" x2="{gx:.1f}" y2="{y + row_height - 1}" stroke="black" stroke-width="2"/>')
    legend_y = height - 14
    for k, (name, colour) in enumerate((("within its goal", "#4a9a4a"), ("above its goal", "#c84040"), ("no goal", "#999"))):
        lx = left + 150 * k
        parts.append(f'<rect x="{lx}" y="{legend_y - 9}" width="10" height="10" fill="{colour}"/>')
        parts.append(f'<text x="{lx + 14}" y="{legend_y}">{name}</text>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: bench_summary.py RESULTS")
    folder = Path(sys.argv[1])
    rows = read_records(folder)
    text = table(rows) + frame_lines(rows)
    sys.stdout.write(text)
    (folder / "summary.txt").write_text(text)
    (folder / "summary.svg").write_text(svg(rows))
    print(f"summary: {folder / 'summary.txt'}, picture: {folder / 'summary.svg'}")


if __name__ == "__main__":
    main()
