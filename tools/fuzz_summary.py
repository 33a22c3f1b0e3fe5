#!/usr/bin/env python3
"""What tools/fuzz.sh's runs found, read from their logs.

usage: fuzz_summary.py row LOGDIR NAME
       fuzz_summary.py table LOGDIR NAME...

Each run leaves LOGDIR/NAME.log (libFuzzer's output) and, once it has ended,
LOGDIR/NAME.status (its exit status). `row` prints one harness's line as it
finishes: result, executions, coverage (cov, ft) and corpus. `table` prints
every harness's row with its memory, the log lines behind each finding, and a
count; it exits 1 when any harness found something, never finished or left no
log. Any state of a log is read: missing, empty, cut short, without statistics.
"""
import os
import re
import sys

STATS = re.compile(r"^#(\d+)\s+(?:DONE|pulse|NEW|REDUCE|INITED)\b.*")
EXECUTED = re.compile(r"^stat::number_of_executed_units:\s*(\d+)")
UNIT = re.compile(r"Test unit written to (\S+)")
EVIDENCE = re.compile(r"ERROR|runtime error|Test unit written|deadly signal|out-of-memory|timeout", re.I)
KINDS = (
    ("crash-", "crash"),
    ("timeout-", "time-out"),
    ("oom-", "out of memory"),
    ("leak-", "leak"),
    ("slow-unit-", "slow input"),
)


def field(line, pattern):
    match = re.search(pattern, line or "")
    return match.group(1) if match else "-"


def read_run(logdir, name):
    """The run's figures and its result; `clean` is True only for a run that ended with 0."""
    log_path = os.path.join(logdir, name + ".log")
    status_path = os.path.join(logdir, name + ".status")
    lines = []
    if os.path.exists(log_path):
        with open(log_path, errors="replace") as f:
            lines = f.read().splitlines()
    last = None
    executed = None
    unit = None
    for line in lines:
        if STATS.match(line):
            last = line
        match = EXECUTED.match(line)
        if match:
            executed = match.group(1)
        match = UNIT.search(line)
        if match and unit is None:
            unit = match.group(1)
    run = {
        "execs": executed or (STATS.match(last).group(1) if last else "-"),
        "cov": field(last, r"cov: (\d+)"),
        "ft": field(last, r"ft: (\d+)"),
        "corpus": field(last, r"corp: (\d+/\w+)"),
        "rss": field(last, r"rss: (\d+)Mb"),
        "evidence": [line for line in lines if EVIDENCE.search(line)][:5],
    }
    status = None
    if os.path.exists(status_path):
        with open(status_path) as f:
            text = f.read().strip()
        status = int(text) if re.fullmatch(r"-?\d+", text) else None
        if status is None:
            run.update(result="UNKNOWN (status file reads '%s')" % text[:20], clean=False)
            return run
    if not os.path.exists(log_path):
        run.update(result="NO LOG", clean=False)
    elif status is None:
        run.update(result="NOT FINISHED", clean=False)
    elif status == 0:
        run.update(result="clean", clean=True)
    else:
        kind = None
        if unit:
            base = os.path.basename(unit)
            kind = next((k for prefix, k in KINDS if base.startswith(prefix)), "finding")
            if not os.path.exists(unit):
                kind += ", its file is missing"
        elif status > 128:
            kind = "signal %d, no finding file" % (status - 128)
        else:
            kind = "exit status %d, no finding file" % status
        run.update(result="FOUND " + kind, clean=False)
    return run


def row(run):
    return "%-20s %-14s %10s execs  cov %-6s ft %-6s corpus %-9s" % (
        run["name"], run["result"], run["execs"], run["cov"], run["ft"], run["corpus"])


def main(argv):
    if len(argv) >= 3 and argv[0] == "row":
        run = read_run(argv[1], argv[2])
        run["name"] = argv[2]
        print(row(run))
        return 0
    if len(argv) >= 2 and argv[0] == "table":
        logdir, names = argv[1], argv[2:]
        print("%-20s %10s %8s %8s %9s %7s  %s" % ("harness", "execs", "cov", "ft", "corpus", "rss_mb", "result"))
        found = 0
        for name in names:
            run = read_run(logdir, name)
            print("%-20s %10s %8s %8s %9s %7s  %s" % (
                name, run["execs"], run["cov"], run["ft"], run["corpus"], run["rss"], run["result"]))
            if not run["clean"]:
                found += 1
                for line in run["evidence"]:
                    print("    " + line)
        if found:
            print("fuzz: %d of %d harnesses not clean" % (found, len(names)))
        else:
            print("fuzz: all %d harnesses clean" % len(names))
        return 1 if found else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
