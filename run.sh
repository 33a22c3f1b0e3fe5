#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) when needed and
# runs it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF -DZUK_BENCH=OFF >/dev/null
cmake --build build/release --target vostremalin2
exec build/release/vostremalin2 "$@"
