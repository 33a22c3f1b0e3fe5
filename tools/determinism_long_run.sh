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
# states, selection states, bouts and their results). ZUK_ROAD=NAME runs the
# road of that name instead (one of those `matchrun --list-roads` prints, as
# `matchrun --road NAME`), the same way.
# While the long runs go, the online pair (a host and a joiner, each a process
# of its own, over the game's sockets on loopback) runs three times over
# ZUK_PAIR_FRAMES frames (2000 by default): as matchrun --peers, as the two
# programs matchrun --online host and --online join, and as those two with a
# joiner that answers late while they meet (--online-lag 10: the latency the
# two sides measure, and with it the match's input delay, comes out larger).
# The three runs' hash streams must be one: the two sides
# agreeing within each run is not enough, since a match whose inputs moved with
# the machine's load would differ between runs and still agree within each.
# Memory: the run for the summary is measured (its peak resident memory, the
# end's figure) against a run of the same seed over its first 10,000 frames
# (the start's figure); both are printed, and the run fails when the end's
# figure passes the start's by more than ZUK_MEMORY_BOUND_KIB (2048 by
# default): a long run stays in flat memory.
# Took 48 seconds for 100,000 frames of the fixture fight on a 15-core server
# under a load of 3 to 5 from other builds: the build check 4, the two runs
# side by side (the online pair's three runs beside them) 22, the run for the
# fight's summary 21, the memory run of its first 10,000 frames 2. Each frame also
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
pair_frames=${ZUK_PAIR_FRAMES:-2000}
memory_bound=${ZUK_MEMORY_BOUND_KIB:-2048}
start_frames=$((frames < 10000 ? frames : 10000))

# Runs a command with its standard output and error in the files given;
# prints its peak resident memory (KiB) and ends as the command did.
peak_run() {
  python3 - "$@" <<'PY'
import os, subprocess, sys
out, err, *command = sys.argv[1:]
with open(out, "wb") as o, open(err, "wb") as e:
    child = subprocess.Popen(command, stdout=o, stderr=e)
    _, status, usage = os.wait4(child.pid, 0)
print(usage.ru_maxrss)
sys.exit(os.waitstatus_to_exitcode(status))
PY
}

# What runs: the fixture fight, the road, or the road of the name given.
road=()
what="the fixture fight"
if [[ ${ZUK_ROAD:-0} == 1 ]]; then
  road=(--road)
  what="the road"
elif [[ ${ZUK_ROAD:-0} != 0 ]]; then
  if ! "$opt/matchrun" --list-roads | grep -qxF -- "$ZUK_ROAD"; then
    echo "determinism: no road is named '$ZUK_ROAD' (matchrun --list-roads names them)" >&2
    exit 2
  fi
  road=(--road "$ZUK_ROAD")
  what="the road $ZUK_ROAD"
fi

echo "determinism: $frames frames, seed $seed, fills 0xA5 and 0x5A"
# The online pair's three runs, side by side with the long runs.
pair_port=$((30000 + ($$ % 8000) * 2))
online_pair() {  # online_pair NAME PORT [JOINER-ARG...]: the two programs; fails as either side does
  local name=$1 port=$2
  shift 2
  local args=(--frames "$pair_frames" --seed "$seed" --online-folder "$tmp/$name.folder" --online-port "$port")
  "$opt/matchrun" --online host "${args[@]}" >"$tmp/$name.host" 2>"$tmp/$name.host.log" &
  local host=$! joined=0 hosted=0
  "$opt/matchrun" --online join "${args[@]}" "$@" >"$tmp/$name.join" 2>"$tmp/$name.join.log" || joined=$?
  wait "$host" || hosted=$?
  # Each side's own stream, then the host's as the run's.
  cmp -s <(grep '^frame ' "$tmp/$name.host") <(grep '^frame ' "$tmp/$name.join") || hosted=1
  { grep '^frame ' "$tmp/$name.host" || true; } | cut -d' ' -f1-3 >"$tmp/$name"
  ((joined == 0 && hosted == 0))
}
"$opt/matchrun" --peers --frames "$pair_frames" --seed "$seed" >"$tmp/pair1.both" 2>"$tmp/pair1.log" &
pairs[1]=$!
online_pair pair2 "$pair_port" &
pairs[2]=$!
online_pair pair3 "$((pair_port + 2))" --online-lag 10 &
pairs[3]=$!
# The report goes to a file; standard error is kept whole in a log while its
# progress lines are shown as they come.
set +e
echo "determinism: $what"
"$opt/matchrun" "${road[@]}" --compare-fill 0xA5,0x5A --frames "$frames" --seed "$seed" --progress "$every" 2>&1 >"$tmp/report" |
  tee "$tmp/log" | grep --line-buffered '^matchrun: frames ' | sed -u 's/^matchrun: /determinism: /'
status=${PIPESTATUS[0]}
set -e
cat "$tmp/report"
if [[ $status -eq 0 && ${#road[@]} -ne 0 ]]; then
  # What the road passed over those frames: one run with the first fill, its summary.
  if end_peak=$(peak_run "$tmp/summary" /dev/null "$opt/matchrun" "${road[@]}" --frames "$frames" --seed "$seed" --fill 0xA5); then
    sed -n '/^road summary$/,$p' "$tmp/summary" | sed 's/^/determinism: /'
  else
    echo "determinism: the run for the road's summary failed" >&2
    sed -n '/^road summary$/,$p' "$tmp/summary" >&2
    status=1
  fi
elif [[ $status -eq 0 ]]; then
  # What the fight did over those frames: one run with the first fill, its summary.
  if end_peak=$(peak_run /dev/null "$tmp/summary" "$opt/matchrun" --frames "$frames" --seed "$seed" --fill 0xA5 --summary); then
    grep '^summary: ' "$tmp/summary" | sed 's/^summary: /determinism: the fight: /'
  else
    echo "determinism: the run for the fight's summary failed" >&2
    tail -n 5 "$tmp/summary" >&2
    status=1
  fi
fi
# The online pair: each run's two sides agree, and the three runs are one stream.
pair_status=0
pair_what=("" "matchrun --peers" "matchrun --online host and join" "the same with a joiner late to meet")
for run in 1 2 3; do
  if ! wait "${pairs[run]}"; then
    echo "determinism: the online pair's run $run (${pair_what[run]}) failed:" >&2
    cat "$tmp/pair$run".* 2>/dev/null | grep -E '^(the peers part|frames run|matchrun: )' >&2 || true
    pair_status=1
  fi
done
{ grep '^frame ' "$tmp/pair1.both" || true; } | cut -d' ' -f1-3 >"$tmp/pair1"
if [[ $pair_status -eq 0 ]]; then
  for run in 2 3; do
    if ! cmp -s "$tmp/pair1" "$tmp/pair$run"; then
      first=$(diff "$tmp/pair1" "$tmp/pair$run" | grep -m1 '^<' | cut -d' ' -f3)
      echo "determinism: the online pair's runs 1 and $run (${pair_what[run]}) differ from frame ${first:-?}," \
        "each run's sides agreeing" >&2
      pair_status=1
    fi
  done
fi
if [[ $pair_status -eq 0 ]]; then
  echo "determinism: the online pair, three runs of $pair_frames frames (one with a joiner late to meet): one stream"
else
  status=1
fi
# Memory: the end's peak against the start's.
if [[ $status -eq 0 && -n ${end_peak:-} ]]; then
  start_args=(--frames "$start_frames" --seed "$seed" --fill 0xA5)
  [[ ${#road[@]} -ne 0 ]] && start_args=("${road[@]}" "${start_args[@]}")
  if start_peak=$(peak_run /dev/null /dev/null "$opt/matchrun" "${start_args[@]}"); then
    echo "determinism: peak memory: $start_peak KiB after $start_frames frames, $end_peak KiB after $frames frames"
    if ((end_peak - start_peak > memory_bound)); then
      echo "determinism: the run's memory grew by $((end_peak - start_peak)) KiB, more than $memory_bound KiB" >&2
      status=1
    fi
  else
    echo "determinism: the run of the first $start_frames frames failed" >&2
    status=1
  fi
fi
if [[ $status -ne 0 ]]; then
  echo "determinism: failed (exit status $status)" >&2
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
