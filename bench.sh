#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; each prints its ratios.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF >/dev/null
cmake --build build/bench
for b in build/bench/bench/bench_*; do
  echo "== ${b##*/}"
  "$b" "$@"
done
