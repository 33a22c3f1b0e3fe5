#!/usr/bin/env bash
# Installs what is missing, runs the threaded test programs under
# ThreadSanitizer, then builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them all. ZUK_JOBS sets how many files
# compile (and tests run) at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${ZUK_JOBS:-$(nproc)}
# In CI (CI=true) a compiler warning fails the build: -Werror (ZUK_WERROR)
# for what is compiled, and a look at the output for what the compiler cache
# replays (its key leaves -Werror out, so CI reuses objects built without it).
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
build() {
  if [[ $werror == OFF ]]; then
    cmake --build "$@"
    return
  fi
  local log=$1/build_output.log
  cmake --build "$@" 2>&1 | tee "$log"
  if grep -q ': warning: ' "$log"; then
    echo "test.sh: the build printed compiler warnings, which CI does not allow:" >&2
    grep ': warning: ' "$log" | sort -u >&2
    return 1
  fi
}

# Each phase's CPU time (user + system of everything it ran) goes to
# $ZUK_PHASE_LOG when it is set (tools/build_cost.sh reads it). `times` runs in
# this shell, not in a subshell, which would not see the children's times.
phase() {
  local name=$1 started=$SECONDS
  shift
  if [[ -z ${ZUK_PHASE_LOG:-} ]]; then
    "$@"
    return
  fi
  times >"$ZUK_PHASE_LOG.before"
  "$@"
  times >"$ZUK_PHASE_LOG.after"
  python3 - "$name" "$((SECONDS - started))" "$ZUK_PHASE_LOG" <<'PY'
import re, sys
def cpu(path):
    last = open(path).read().strip().splitlines()[-1]
    return sum(float(m) * 60 + float(s) for m, s in re.findall(r"(\d+)m([\d.]+)s", last))
name, secs, log = sys.argv[1:]
with open(log, "a") as out:
    out.write(f"{name} {cpu(log + '.after') - cpu(log + '.before'):.1f} {secs}\n")
PY
  rm -f "$ZUK_PHASE_LOG.before" "$ZUK_PHASE_LOG.after"
}

phase setup tools/setup.sh
# Every C++ file is kept in the project's format: a file that differs fails the run
# before anything is built (tools/format.sh formats it).
phase format tools/format.sh --check
phase configure cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUK_SANITIZE=ON -DZUK_WERROR=$werror >/dev/null
phase test-build build build/test -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# ---- ThreadSanitizer --------------------------------------------------------------
# The test programs with threads in them, built in their own folder (only what they
# need) and run five times over; any report fails the run. Programs with only a few
# threaded tests among many, or slow under the sanitizer, run just those
# (program:filter). test_host starts the program, so the program's own threads
# (the game's, the display clock's) are checked too: the reports of every process go
# to files, so a report in a child fails the pass as well.
tsan_programs=(test_game_platform test_standins test_kit test_game_sound test_host test_runtime)
tsan_filtered=("test_game_render:FrameStepRaceTest.*:FrameStepTest.*:GameStartupTest.*"
  "test_game_camera:TrackLoadTest.*"
  "test_game_fight:FighterLoadTest.*:LoadedFighterAllocationTest.*"
  "test_determinism:StateHashTest.*:MatchWorldStart.*:ComputerFighterAllocation.*")
tsan_targets=("${tsan_programs[@]}")
for entry in "${tsan_filtered[@]}"; do tsan_targets+=("${entry%%:*}"); done
phase tsan-configure cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUK_TSAN=ON -DZUK_BENCH=OFF -DZUK_WERROR=$werror >/dev/null
phase tsan-build build build/tsan -j "$jobs" --target "${tsan_targets[@]}"
tsan_reports=$PWD/build/tsan/reports
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 log_path=$tsan_reports/report ${TSAN_OPTIONS:-}"
# The program's window tests need a display: without one they run under Xvfb. The X
# server never resets: a reset (when its last client leaves, between two tests) refuses
# connections for a moment, long enough on a busy machine for the next test to find no
# display and skip.
display=()
if [[ -z ${DISPLAY:-} ]] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x720x24 -noreset")
fi
tsan_run() {
  local program=$1 status=0
  shift
  rm -rf "$tsan_reports"
  mkdir -p "$tsan_reports"
  (cd build/tsan/tests && "${display[@]}" "./$program" --gtest_brief=1 "$@") || status=$?
  if compgen -G "$tsan_reports/report*" >/dev/null; then
    echo "tsan: ThreadSanitizer reported races in $program:" >&2
    cat "$tsan_reports"/report* >&2
    return 1
  fi
  return $status
}
tsan_runs() {
  local pass program entry
  for pass in 1 2 3 4 5; do
    for program in "${tsan_programs[@]}"; do
      echo "tsan: pass $pass, $program"
      tsan_run "$program"
    done
    for entry in "${tsan_filtered[@]}"; do
      echo "tsan: pass $pass, ${entry%%:*} (${entry#*:})"
      tsan_run "${entry%%:*}" "--gtest_filter=${entry#*:}"
    done
  done
}
phase tsan-runs tsan_runs

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, last, so its
# summary closes the run.
run=(ctest --test-dir build/test --output-on-failure -j "$jobs")
phase ctest "${display[@]}" "${run[@]}"
