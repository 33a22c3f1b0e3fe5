#!/usr/bin/env bash
# The optimised build (the one ./bench.sh builds, in build/bench) against the
# sanitizer build (the one ./test.sh builds, in build/test): the headless fight
# with the same seed and fill byte must give the same hash stream in both.
# On a difference it names the first differing frame and, from the state of
# both builds at that frame, the first differing place. Both runs' fight
# summaries (hits, life lost, distance walked, falls, effects, sounds, the
# camera's travel) must be the same too.
# Then the two peers through the scene task (matchrun --scene-peers): each
# build runs both peers over the in-memory pair, records the ring from the
# frames both completed and plays it back twice from one saved state; the
# completed frames' hashes and the playback's must be the same in both builds.
# Then the bout through the round loop (matchrun --bout): the same hash
# stream, state trail, rounds and outcome in both builds, its rounds ended by
# the fight (a time-up on the round clock, then a life run out to hits: rounds
# 4 1) and nothing answered by hand (no stand-in line). Then the road
# (matchrun --road) to its second bout, and each other road matchrun names
# (matchrun --list-roads) to its end: the same hash stream and steps.
#
#   tools/determinism_builds.sh [FRAMES] [SEED]     (defaults: 3000, 40)
# ZUK_OPT_DIR and ZUK_SAN_DIR choose other build folders of the same kinds;
# ZUK_JOBS how many files compile at once.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-3000}
seed=${2:-40}
opt=${ZUK_OPT_DIR:-build/bench}
san=${ZUK_SAN_DIR:-build/test}
jobs=${ZUK_JOBS:-$(nproc)}
tools/setup.sh
cmake -S . -B "$opt" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF >/dev/null
cmake --build "$opt" -j "$jobs" --target matchrun
# The sanitizer build as test.sh makes it: with clang, so that the two builds also
# come from two compilers.
cmake -S . -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DZUK_SANITIZE=ON >/dev/null
cmake --build "$san" -j "$jobs" --target matchrun
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The peers and the ring's playback, in each build (each run checks its own
# peers and its two playbacks; the streams are then compared across builds).
peers=(--scene-peers --playback 90 --frames 300 --seed "$seed" --fill 0xA5)
peer_status=0
"$opt/matchrun" "${peers[@]}" >"$tmp/peers.optimised" 2>"$tmp/peers.optimised.log" || peer_status=1
"$san/matchrun" "${peers[@]}" >"$tmp/peers.sanitizer" 2>"$tmp/peers.sanitizer.log" || peer_status=1
grep -E '^frames run' "$tmp/peers.optimised" | sed 's/^/scene peers, optimised: /'
grep -E '^frames run' "$tmp/peers.sanitizer" | sed 's/^/scene peers, sanitizer: /'
if ! diff <(grep -E '^(frame|playback) ' "$tmp/peers.optimised") <(grep -E '^(frame|playback) ' "$tmp/peers.sanitizer") \
  >"$tmp/peers.diff"; then
  echo "scene peers: the builds part at $(head -2 "$tmp/peers.diff" | tail -1)"
  peer_status=1
elif [[ $peer_status -eq 0 ]]; then
  echo "scene peers: the completed frames and the playback agree between the builds"
fi

# The bout, in each build (it ends at its outcome, after about 2,200 frames).
bout=(--bout --frames 3000 --seed "$seed" --fill 0xA5 --summary)
bout_status=0
"$opt/matchrun" "${bout[@]}" >"$tmp/bout.optimised" 2>"$tmp/bout.optimised.log" || bout_status=1
"$san/matchrun" "${bout[@]}" >"$tmp/bout.sanitizer" 2>"$tmp/bout.sanitizer.log" || bout_status=1
if [[ $bout_status -ne 0 ]]; then
  echo "bout: a build's run did not reach an outcome after two rounds"
  tail -3 "$tmp/bout.optimised.log" "$tmp/bout.sanitizer.log" >&2
elif ! diff <(grep -E '^(frame|trail|rounds|outcome) ' "$tmp/bout.optimised") \
  <(grep -E '^(frame|trail|rounds|outcome) ' "$tmp/bout.sanitizer") >"$tmp/bout.diff"; then
  echo "bout: the builds part at $(head -2 "$tmp/bout.diff" | tail -1)"
  bout_status=1
elif ! grep -qx 'rounds 4 1' "$tmp/bout.optimised" || grep -q '^stand-in:' "$tmp/bout.optimised"; then
  echo "bout: its rounds did not end by a time-up and a knock-out, or it answered something by hand:"
  grep -E '^(trail|rounds|outcome|stand-in:)' "$tmp/bout.optimised"
  bout_status=1
elif ! diff <(grep '^summary: ' "$tmp/bout.optimised.log") <(grep '^summary: ' "$tmp/bout.sanitizer.log") \
  >"$tmp/bout.summary.diff"; then
  echo "bout: the fight's summary differs between the builds:"
  cat "$tmp/bout.summary.diff"
  bout_status=1
else
  echo "bout: $(grep -c '^frame ' "$tmp/bout.optimised") frames, $(grep -E '^trail ' "$tmp/bout.optimised"), the same in both builds"
  grep '^summary: ' "$tmp/bout.optimised.log" | sed 's/^summary: /bout: /'
fi
[[ $bout_status -eq 0 ]] || peer_status=1

# The road, in each build: from the image's entry point to its second bout's
# first fight frame (about 3,700 frames), the same hash stream and the same
# steps (modes, scene states, screens, bouts and what their result screens
# showed) in both builds. Then each road `matchrun --list-roads` names, to its
# own end, the same way.
road_status=0
both_builds_road() {  # both_builds_road LABEL ROAD-ARGUMENT...: fails as a build's run fails or the two part
  local label=$1
  shift
  local args=("$@" --seed 3 --fill 0xA5) failed=0
  "$opt/matchrun" "${args[@]}" >"$tmp/$label.optimised" 2>"$tmp/$label.optimised.log" || failed=1
  "$san/matchrun" "${args[@]}" >"$tmp/$label.sanitizer" 2>"$tmp/$label.sanitizer.log" || failed=1
  if [[ $failed -ne 0 ]]; then
    echo "$label: a build's run did not reach the road's end"
    tail -3 "$tmp/$label.optimised.log" "$tmp/$label.sanitizer.log" >&2
    return 1
  fi
  if ! diff <(grep -E '^(frame|road:) ' "$tmp/$label.optimised") <(grep -E '^(frame|road:) ' "$tmp/$label.sanitizer") \
    >"$tmp/$label.diff"; then
    echo "$label: the builds part at $(head -2 "$tmp/$label.diff" | tail -1)"
    return 1
  fi
  echo "$label: $(grep -c '^frame ' "$tmp/$label.optimised") frames to the road's end, the same in both builds"
  # (A road that stops before its first bout lists none.)
  grep -E '^    bout|^      its result|^  result screen' "$tmp/$label.optimised" | sed "s/^ */$label: /" || true
}
both_builds_road road --road || road_status=1
for name in $("$opt/matchrun" --list-roads); do
  [[ $name == versus ]] && continue  # --road alone is the versus road
  both_builds_road "road $name" --road "$name" || road_status=1
done
[[ $road_status -eq 0 ]] || peer_status=1

run=(--frames "$frames" --seed "$seed" --fill 0xA5)
"$opt/matchrun" "${run[@]}" --summary >"$tmp/optimised" 2>"$tmp/optimised.log"
status=0
"$san/matchrun" "${run[@]}" --summary --expect "$tmp/optimised" >"$tmp/sanitizer" 2>"$tmp/sanitizer.log" || status=$?
grep -E '^(first desync|frames run)' "$tmp/sanitizer" | sed 's/^/optimised against sanitizer: /'
# What the fight did, read after every frame: the same in both builds.
grep '^summary: ' "$tmp/optimised.log" | sed 's/^summary: /the fight, optimised: /'
if ! diff <(grep '^summary: ' "$tmp/optimised.log") <(grep '^summary: ' "$tmp/sanitizer.log") >"$tmp/summary.diff"; then
  echo "the fight's summary differs between the builds:"
  cat "$tmp/summary.diff"
  [[ $status -ne 0 ]] || status=1
fi
if [[ $status -ne 0 ]]; then
  first=$(sed -n 's/^first desync at frame \([0-9]*\)$/\1/p' "$tmp/sanitizer")
  if [[ -n $first ]]; then
    "$opt/matchrun" --snapshot-at "$first" --snapshot-file "$tmp/optimised.snap" --seed "$seed" --fill 0xA5 \
      >/dev/null 2>&1
    "$san/matchrun" --snapshot-at "$first" --snapshot-file "$tmp/sanitizer.snap" --seed "$seed" --fill 0xA5 \
      >/dev/null 2>&1
    echo "first difference at frame $first: $("$opt/matchrun" --diff "$tmp/optimised.snap" "$tmp/sanitizer.snap" 2>&1)"
  else
    tail -5 "$tmp/sanitizer.log" >&2
  fi
  exit 1
fi
exit "$peer_status"
