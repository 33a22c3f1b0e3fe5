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
# Every include keeps to the floors of docs/architecture.md ("Layering"): one that climbs
# fails the run before anything is built (tools/layering.py --arrows lists those that do).
phase layering python3 tools/layering.py
# Both sanitizer builds use clang (tools/setup.sh installs it): it compiles the
# tests in well under half of GCC's time, with the same checks.
compilers=(-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16)
phase configure cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug "${compilers[@]}" -DZUK_SANITIZE=ON \
  -DZUK_WERROR=$werror >/dev/null
phase test-build build build/test -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# The sanitizers' reports name files and lines through clang's symbolizer.
symbolizer=/usr/lib/llvm-16/bin/llvm-symbolizer
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$symbolizer}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# ---- ThreadSanitizer --------------------------------------------------------------
# The test programs with threads in them, built in their own folder (only what they
# need) and run five times over; any report fails the run. Programs with only a few
# threaded tests among many, or slow under the sanitizer, run just the suites whose
# tests start threads (program:filter; tools/threaded_tests.py lists them for a
# program). The suites that play whole fights and bouts (minutes under the
# sanitizer) run in the first pass only (program@1:filter): one pass already sees
# thousands of frames of every thread. So do the tests of 600-frame fights among
# the suites that otherwise run five times (a filter's -Suite.Test leaves one out). test_host starts the program, so the
# program's own threads (the game's, the display clock's) are checked too: the
# reports of every process go to files, so a report in a child fails the pass as well.
tsan_entries=(test_game_platform test_standins test_kit test_game_sound test_host test_runtime
  "test_game_render:FrameStepRaceTest.*:FrameStepTest.*:GameStartupTest.*"
  "test_game_camera:TrackLoadTest.*"
  "test_game_fight:FighterLoadTest.*:LoadedFighterAllocationTest.*"
  "test_game_progress:StageArchiveTest.*"
  "test_game_frontend:BootTest.*:CategoryMenuTest.*:CategorySwitchTest.*:CharacterGridPageTest.*:CharacterGridSceneTest.*:CharacterGridSetUpTest.*:ClosingTest.*:DialogTest.*:EntryMenuTest.*:FileLoadingArchiveTest.*:FlowTest.*:GridMarksTest.*:GridPageTest.*:GridResultTest.*:GridSpritesTest.*:HubArchiveFramesTest.*:IntroTest.*:ItemPageFlowTest.*:ItemPageSetUpTest.*:ItemPageTest.*:LoadingTest.*:MatchStartTest.*:OverlayTest.*:PageTextsTest.*:PlayerPanelTest.*:PriceChoiceTest.*:PurchasePageTest.*:RestartTest.*:ResultTaskTest.*:ReturnStateTest.*:RosterTest.*:ShortTextFileTest.*:UnlockRulesTest.*"
  "test_determinism:DisplayClock.*:FrontEndRunTest.*:MatchWorldStart.*:StateHashTest.*:TaskPoolHashTest.*:-MatchWorldStart.TheFightersLoadTheirFilesThroughTheirLoaders"
  "test_determinism@1:BoutAllocation.*:BoutDeterminism.*:HitFightDeterminism.*:ScenePeersDeterminism.*:SceneTaskDeterminism.*"
  "test_determinism@1:ComputerFighterAllocation.*:MatchWorldStart.TheFightersLoadTheirFilesThroughTheirLoaders")
tsan_targets=()
for entry in "${tsan_entries[@]}"; do
  entry=${entry%%:*}
  entry=${entry#!}
  tsan_targets+=("${entry%@*}")
done
# A filtered program is built from only the files its filter's suites need
# (ZUK_TSAN_FILTERS, tests/CMakeLists.txt).
tsan_filters=$(IFS=';' && echo "${tsan_entries[*]}")
phase tsan-configure cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${compilers[@]}" -DZUK_TSAN=ON -DZUK_BENCH=OFF \
  -DZUK_WERROR=$werror \
  "-DZUK_TSAN_FILTERS=$tsan_filters" >/dev/null
phase tsan-build build build/tsan -j "$jobs" --target "${tsan_targets[@]}"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 external_symbolizer_path=$symbolizer ${TSAN_OPTIONS:-}"
# The program's window tests need a display: without one they run under Xvfb. The X
# server never resets: a reset (when its last client leaves, between two tests) refuses
# connections for a moment, long enough on a busy machine for the next test to find no
# display and skip.
display=()
if [[ -z ${DISPLAY:-} ]] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x720x24 -noreset")
fi
# The passes' shards run side by side, as many at once as there are jobs, each
# under a display of its own when there is none (tools/tsan_runs.sh).
phase tsan-runs tools/tsan_runs.sh build/tsan/tests "$PWD/build/tsan/reports" "$jobs" 5 "${tsan_entries[@]}"

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, last, so its
# summary closes the run.
# A test that fails is run once more before the run fails: the lobby's list pick between two
# processes (OperationPeersDeterminism/ListPick) can miss its peer on a heavily loaded machine.
run=(ctest --test-dir build/test --output-on-failure -j "$jobs" --repeat until-pass:2)
phase ctest "${display[@]}" "${run[@]}"
