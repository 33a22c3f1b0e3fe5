#!/usr/bin/env bash
# Builds the benchmarks optimised and runs every one (arguments go to each
# program); then prints one summary table of the ratios against their goals
# and draws it. Each program's output, the table (summary.txt) and its
# picture (summary.svg) are kept in build/bench/results/. The exit code says
# whether every program ran to its end and gave every pair and count it
# declares a value (goals are for reading): non-zero, with the names of the
# programs that failed, when one did not. ZUK_JOBS sets how many files compile
# at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF >/dev/null
cmake --build build/bench -j "${ZUK_JOBS:-$(nproc)}"
results=build/bench/results
rm -rf "$results"
mkdir -p "$results"
failed=()
for b in build/bench/bench/bench_*; do
  name=${b##*/}
  echo "== $name"
  status=0
  "$b" --ratio_record="$results/$name.ratios.tsv" "$@" 2>&1 | tee "$results/$name.txt" || status=$?
  if [[ $status -ne 0 ]]; then
    echo "== $name failed (exit status $status)"
    failed+=("$name")
  fi
done
echo
python3 tools/bench_summary.py "$results"
if ((${#failed[@]})); then
  echo "bench: ${#failed[@]} program(s) failed: ${failed[*]}" >&2
  exit 1
fi
