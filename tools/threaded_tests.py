#!/usr/bin/env python3
"""Lists the tests of a test program that start threads, for the
ThreadSanitizer passes' filters (test.sh's tsan_entries).

usage: threaded_tests.py PROGRAM [GTEST ARGUMENTS...]

Runs PROGRAM once under strace, following every thread and child process,
and notes each test during which a thread was started (in the program or in
a process the test started). Prints, per suite, how many of its tests start
threads, then the filter of those suites (Suite.*:Other.*) to give test.sh.
Build the program in any configuration (the test build is fastest to use);
strace must be installed.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

RUN = re.compile(r'write\(1, "\[ RUN      \] ([^\\"]+)\\n"')


def threaded_tests(trace_lines):
    """(tests that start threads, every test), from strace's lines."""
    current, threaded, every = None, set(), set()
    for line in trace_lines:
        m = RUN.search(line)
        if m:
            current = m.group(1)
            every.add(current)
        elif "clone" in line and "CLONE_THREAD" in line and current:
            threaded.add(current)
    return threaded, every


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as folder:
        trace = os.path.join(folder, "trace")
        command = ["strace", "-f", "-qq", "-e", "trace=clone,clone3,write", "-e", "signal=none", "-s", "200",
                   "-o", trace, os.path.abspath(argv[1]), *argv[2:]]
        status = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        with open(trace, errors="replace") as lines:
            threaded, every = threaded_tests(lines)
    if status != 0:
        print(f"threaded_tests: {argv[1]} exited with {status}; the list may be short", file=sys.stderr)
    suites = collections.Counter(test.split(".")[0] for test in threaded)
    tests = collections.Counter(test.split(".")[0] for test in every)
    print(f"{len(threaded)} of {len(every)} tests start threads")
    for suite in sorted(suites):
        print(f"  {suite}: {suites[suite]} of {tests[suite]}")
    print(":".join(f"{suite}.*" for suite in sorted(suites)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
