#!/usr/bin/env bash
# The long determinism run: 100,000 frames of random pad input in the
# optimised build (build/bench, as ./bench.sh builds it), two runs side by side
# with different heap and stack fill bytes; prints the frames run and the
# desyncs (and, on one, the first differing frame and place).
#
#   tools/determinism_long_run.sh [FRAMES] [SEED]   (defaults: 100000, 1)
# Takes a while: each frame also hashes the simulation's whole guest memory.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-100000}
seed=${2:-1}
opt=${OPT_DIR:-build/bench}
jobs=${JOBS:-$(nproc)}
tools/setup.sh
cmake -S . -B "$opt" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF >/dev/null
cmake --build "$opt" -j "$jobs" --target matchrun
"$opt/matchrun" --compare-fill 0xA5,0x5A --frames "$frames" --seed "$seed" 2>/dev/null
