#!/usr/bin/env bash
# Builds the benchmarks optimised and runs every one (arguments go to each
# program); then prints one summary table of the ratios against their goals
# and draws it. Each program's output, the table (summary.txt) and its
# picture (summary.svg) are kept in build/bench/results/. The exit code says
# whether every program ran to its end and gave every pair and count it
# declares a value (goals are for reading): non-zero, with the names of the
# programs that failed, when one did not. While they run, a line before each
# says how many are done and about how long the rest take
# (tools/bench_programs.sh). ZUK_JOBS sets how many files compile at once
# (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF >/dev/null
cmake --build build/bench -j "${ZUK_JOBS:-$(nproc)}"
exec tools/bench_programs.sh build/bench/results build/bench/bench/bench_* -- "$@"
