#!/usr/bin/env bash
# The long determinism run: 100,000 frames of the fixture fight (its seeded
# fight script at both pads) in the
# optimised build (build/bench, as ./bench.sh builds it), two runs side by side
# with different heap and stack fill bytes. While they run it prints a
# progress line every ZUK_PROGRESS frames (5000 by default): the frames both runs
# have done, the desyncs so far, frames per second and the time left; at the
# end the frames run and the desyncs, then what the fight did over those frames
# (the fight summary of a run with the first fill). On a failure it also prints
# the first differing frame and place, and the end of matchrun's standard error.
#
#   tools/determinism_long_run.sh [FRAMES] [SEED]   (defaults: 100000, 1)
# With ZUK_ROAD=1 it runs the road instead (matchrun --road: the game from its
# image's entry point through the menus, the selection and the match, bout
# after bout as far as the frames reach), the two fills side by side, and at
# the end the road's summary of a run with the first fill (its modes, scene
# states, selection states, bouts and their results).
# Took 44 seconds for 100,000 frames of the fixture fight on a 15-core server
# under a load of 30 to 39 from other builds: the two runs side by side 21,
# the run for the fight's summary 19, the build check 3. Each frame also
# hashes the simulation's state (the pages written since the frame before). ZUK_OPT_DIR
# chooses another build folder of the same kind, ZUK_JOBS how many files
# compile at once.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-100000}
seed=${2:-1}
opt=${ZUK_OPT_DIR:-build/bench}
jobs=${ZUK_JOBS:-$(nproc)}
every=${ZUK_PROGRESS:-5000}
tools/setup.sh
cmake -S . -B "$opt" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF >/dev/null
cmake --build "$opt" -j "$jobs" --target matchrun

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "determinism: $frames frames, seed $seed, fills 0xA5 and 0x5A"
# The report goes to a file; standard error is kept whole in a log while its
# progress lines are shown as they come.
set +e
road=()
what="the fixture fight"
if [[ ${ZUK_ROAD:-0} != 0 ]]; then
  road=(--road)
  what="the road"
fi
echo "determinism: $what"
"$opt/matchrun" "${road[@]}" --compare-fill 0xA5,0x5A --frames "$frames" --seed "$seed" --progress "$every" 2>&1 >"$tmp/report" |
  tee "$tmp/log" | grep --line-buffered '^matchrun: frames ' | sed -u 's/^matchrun: /determinism: /'
status=${PIPESTATUS[0]}
set -e
cat "$tmp/report"
if [[ $status -eq 0 && ${#road[@]} -ne 0 ]]; then
  # What the road passed over those frames: one run with the first fill, its summary.
  if "$opt/matchrun" --road --frames "$frames" --seed "$seed" --fill 0xA5 >"$tmp/summary" 2>/dev/null; then
    sed -n '/^road summary$/,$p' "$tmp/summary" | sed 's/^/determinism: /'
  else
    echo "determinism: the run for the road's summary failed" >&2
    sed -n '/^road summary$/,$p' "$tmp/summary" >&2
    status=1
  fi
elif [[ $status -eq 0 ]]; then
  # What the fight did over those frames: one run with the first fill, its summary.
  if "$opt/matchrun" --frames "$frames" --seed "$seed" --fill 0xA5 --summary >/dev/null 2>"$tmp/summary"; then
    grep '^summary: ' "$tmp/summary" | sed 's/^summary: /determinism: the fight: /'
  else
    echo "determinism: the run for the fight's summary failed" >&2
    tail -n 5 "$tmp/summary" >&2
    status=1
  fi
fi
if [[ $status -ne 0 ]]; then
  echo "determinism: matchrun failed (exit status $status)" >&2
  first=$(grep -E ' part at frame ' "$tmp/report" || true)
  if [[ -n $first ]]; then
    echo "determinism: first desync: ${first#*part at }" >&2
  fi
  errors=$(grep -v '^matchrun: frames ' "$tmp/log" | tail -n 15 || true)
  if [[ -n $errors ]]; then
    echo "determinism: the end of matchrun's standard error:" >&2
    echo "$errors" >&2
  fi
  exit "$status"
fi
