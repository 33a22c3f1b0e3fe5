#!/usr/bin/env bash
# A bounded real fuzzing run: builds every harness as a libFuzzer target with
# clang (coverage, AddressSanitizer and UndefinedBehaviorSanitizer on all the
# code it links) and runs each for a fixed time, a few at once, on a copy of
# its corpus. Prints the expected time at the start, a line per harness as it
# finishes (executions, coverage, result) and a table of them all at the end,
# once every run has ended; fails when any harness found a crash, a sanitizer
# report, a time-out or a memory blow-up, or did not finish.
#
#   tools/fuzz.sh [-s] [-t SECONDS] [-j PARALLEL] [HARNESS...]
#   tools/fuzz.sh [-s] [-t SECONDS] [-j PARALLEL] -c [BASE]
#   tools/fuzz.sh -r [-j PARALLEL] [HARNESS...]
#
#   (none)  150 s per harness, 3 at once: the bounded run
#   -s      short: 20 s per harness (longer for a harness whose inputs are
#           slow: its source's "// short run: N s" line), as many at once as
#           there are cores
#   -c      only the harnesses whose code changed since BASE (default
#           origin/main, else main): committed, staged, unstaged and new files
#           (tools/fuzz_changed.py says how files map to harnesses)
#   -r      reach: no fuzzing, but which registered readers of the data folder
#           (fuzz/readers.txt) the harnesses reach: the replay program built
#           with clang's source-based coverage (build/coverage, as
#           tools/coverage.sh builds it) replays each harness's corpus and
#           generated inputs as ctest does, and tools/fuzz_reach.py counts
#           each reader's routines entered of those written; the report also
#           goes to build/coverage/report/fuzz-reach.txt
#
# Findings are kept in build/fuzz/findings/<harness>/, new corpus inputs in
# build/fuzz/corpus/<harness>/, each run's log and exit status in
# build/fuzz/logs/ (tools/fuzz_summary.py reads them).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=150
parallel=3
short=0
changed=0
seconds_given=
parallel_given=
reach=0
usage="usage: $0 [-s] [-t SECONDS] [-j PARALLEL] [HARNESS...] | $0 [-s] [-t SECONDS] [-j PARALLEL] -c [BASE] | $0 -r [-j PARALLEL] [HARNESS...]"
while getopts "t:j:scr" opt; do
  case $opt in
    t) seconds_given=$OPTARG ;;
    j) parallel_given=$OPTARG ;;
    s) short=1 ;;
    c) changed=1 ;;
    r) reach=1 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if ((short)); then
  seconds=20
  parallel=$(nproc)
fi
seconds=${seconds_given:-$seconds}
parallel=${parallel_given:-$parallel}
if ! [[ $seconds =~ ^[1-9][0-9]*$ && $parallel =~ ^[1-9][0-9]*$ ]]; then
  echo "$usage" >&2
  exit 2
fi

all_harnesses() { for f in fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done; }

if ((reach)); then
  ((!changed && !short)) && [[ -z $seconds_given ]] || { echo "$usage" >&2; exit 2; }
  (($# > 0)) || mapfile -t names < <(all_harnesses)
  (($# > 0)) || set -- "${names[@]}"
  jobs=${parallel_given:-${ZUK_JOBS:-$(nproc)}}
  cover=build/coverage
  profiles=$cover/profiles/fuzz
  tools/setup.sh
  cmake -S . -B $cover -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
    -DZUK_COVERAGE=ON >/dev/null
  echo "fuzz: building the replay program with coverage in $cover ($jobs at once)" >&2
  cmake --build $cover -j "$jobs" --target fuzz_replay >&2
  rm -rf "$profiles"
  mkdir -p "$profiles" $cover/report
  echo "fuzz: replaying $# harnesses' corpora and generated inputs, $jobs at once" >&2
  failed=0
  for name in "$@"; do
    [[ -f fuzz/${name}_fuzz.cpp ]] || { echo "fuzz: no harness named '$name'" >&2; exit 2; }
    # As many generated inputs as ctest's replay takes (the harness's "// replay inputs: N" line, else 2000).
    inputs=$(sed -n 's|^// replay inputs: \([0-9][0-9]*\).*|\1|p' "fuzz/${name}_fuzz.cpp" | head -n 1)
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || failed=1; done
    LLVM_PROFILE_FILE="$PWD/$profiles/$name-%p-%m.profraw" SDL_AUDIODRIVER=dummy \
      $cover/fuzz/fuzz_replay "$name" "fuzz/corpus/$name" "${inputs:-2000}" >"$profiles/$name.log" 2>&1 &
  done
  while (($(jobs -rp | wc -l) > 0)); do wait -n || failed=1; done
  find "$profiles" -name '*.profraw' >"$profiles.list"
  llvm-profdata-16 merge -sparse -num-threads="$jobs" -f "$profiles.list" -o "$profiles.profdata"
  llvm-cov-16 export -format=lcov -instr-profile="$profiles.profdata" -num-threads="$jobs" $cover/fuzz/fuzz_replay \
    >"$profiles.lcov" 2>"$cover/report/fuzz-export.err"
  status=0
  python3 tools/fuzz_reach.py --symbols $cover/generated/fuzz_replay_symbols.txt --readers fuzz/readers.txt \
    --lcov "$profiles.lcov" --root "$PWD" --build $cover >"$cover/report/fuzz-reach.txt" || status=$?
  cat "$cover/report/fuzz-reach.txt"
  ((failed == 0)) || { echo "fuzz: a replay failed (its log is in $profiles/)" >&2; status=1; }
  exit $status
fi

build=build/fuzz
configure() {
  tools/setup.sh fuzz
  export CC=clang-16 CXX=clang++-16
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUK_LIBFUZZER=ON -DZUK_BENCH=OFF >/dev/null
}
build_jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

if ((changed)); then
  (($# <= 1)) || { echo "$usage" >&2; exit 2; }
  base=${1:-}
  if [[ -z $base ]]; then
    if git rev-parse -q --verify origin/main >/dev/null; then base=origin/main; else base=main; fi
  fi
  fork=$(git merge-base "$base" HEAD) || { echo "fuzz: no common history with '$base'" >&2; exit 2; }
  mapfile -t files < <({ git diff --name-only "$fork"; git ls-files --others --exclude-standard; } | sort -u)
  # The compiler's dependency lists say what each harness is made of: compile
  # the libraries and the harnesses' own sources (no links) so they are current.
  configure
  objects=()
  for name in $(all_harnesses); do objects+=("fuzz/CMakeFiles/libfuzzer_$name.dir/${name}_fuzz.cpp.o"); done
  cmake --build "$build" -j "$build_jobs" --target game zuk_standins zuk_host zuk_runtime "${objects[@]}"
  reached=$(python3 tools/fuzz_changed.py --build "$build" "${files[@]}")
  mapfile -t picked < <(printf '%s' "$reached" | sed '/^$/d')
  echo "fuzz: ${#files[@]} files changed since $base ($(git rev-parse --short "$fork")); ${#picked[@]} harnesses reach them"
  ((${#picked[@]} == 0)) || echo "fuzz: ${picked[*]}"
  if ((${#picked[@]} == 0)); then
    echo "fuzz: nothing to run"
    exit 0
  fi
  set -- "${picked[@]}"
fi

if (($# == 0)); then
  mapfile -t names < <(all_harnesses)
  set -- "${names[@]}"
fi
for name in "$@"; do
  if [[ ! -f fuzz/${name}_fuzz.cpp ]]; then
    echo "fuzz: no harness named '$name' (fuzz/${name}_fuzz.cpp)" >&2
    exit 2
  fi
done
# The seconds a harness runs. In the short run, a harness whose every input
# plays many frames or builds a large world names a longer time of its own in
# a "// short run: N s" line near its top, so that its short run still tries
# some thousands of inputs; a time given with -t is used as it stands.
seconds_of() {
  local own
  if ((short)) && [[ -z $seconds_given ]]; then
    own=$(sed -n '1,12s|^// short run: \([1-9][0-9]*\) s.*|\1|p' "fuzz/${1}_fuzz.cpp" | head -n 1)
    if [[ -n $own ]] && ((own > seconds)); then
      echo "$own"
      return
    fi
  fi
  echo "$seconds"
}
# Each harness runs for its time (plus a few seconds to start and to load its
# corpus), `parallel` at once.
sum=0
longer=0
for name in "$@"; do
  own=$(seconds_of "$name")
  sum=$((sum + own + 3))
  ((own == seconds)) || longer=$((longer + 1))
done
total=$(((sum + parallel - 1) / parallel))
# A duration in seconds as h:mm:ss or m:ss.
clock() {
  if (($1 >= 3600)); then
    printf '%d:%02d:%02d' $(($1 / 3600)) $(($1 % 3600 / 60)) $(($1 % 60))
  else
    printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
  fi
}
extra=
((longer == 0)) || extra=" ($longer with a longer short run of their own)"
echo "fuzz: $# harnesses x ${seconds} s$extra, $parallel at once: about $(clock "$total") of fuzzing after the build" \
  "(the first build takes about 5 minutes on 4 cores; later ones reuse the compiler cache)"

((changed)) || configure
targets=()
for name in "$@"; do targets+=("libfuzzer_$name"); done
cmake --build "$build" -j "$build_jobs" --target "${targets[@]}"

logs=$build/logs
mkdir -p "$logs"
for name in "$@"; do rm -f "$logs/$name.status" "$logs/$name.log"; done
# One harness's run; its exit status goes to <name>.status when it has ended
# (written whole, so a status file that is there is complete).
run_one() {
  local name=$1
  local corpus=$build/corpus/$name findings=$build/findings/$name
  mkdir -p "$corpus" "$findings"
  # The harness's own input limit is written in its first line.
  local options status=0
  options=$(sed -n '1s|^// libFuzzer options: ||p' "fuzz/${name}_fuzz.cpp")
  # shellcheck disable=SC2086
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/libfuzzer_$name" $options -max_total_time="$(seconds_of "$name")" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$name" \
    >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status.tmp"
  mv "$logs/$name.status.tmp" "$logs/$name.status"
}

started=$SECONDS
declare -A pid_of done_of
launched=0
finished=0
# Prints a line for every run that has ended since the last look. A run is
# over when its status file is there, or when its process has gone without
# writing one (the summary then says it did not finish).
report_ended() {
  local name
  for name in "${!pid_of[@]}"; do
    [[ -z ${done_of[$name]:-} ]] || continue
    if [[ ! -f $logs/$name.status ]] && kill -0 "${pid_of[$name]}" 2>/dev/null; then continue; fi
    done_of[$name]=1
    finished=$((finished + 1))
    local elapsed=$((SECONDS - started)) left
    left=$((total - elapsed))
    ((left > 0 && finished < $#)) || left=0
    echo "fuzz: [$finished/$#] $(python3 tools/fuzz_summary.py row "$logs" "$name")" \
      "$(clock "$elapsed") done, about $(clock "$left") to go"
  done
}

echo "fuzz: running $# harnesses, $seconds s each$extra, $parallel at once (logs in $logs/)"
for name in "$@"; do
  while ((launched - finished >= parallel)); do
    sleep 1
    report_ended "$@"
  done
  run_one "$name" &
  pid_of[$name]=$!
  launched=$((launched + 1))
done
while ((finished < $#)); do
  sleep 1
  report_ended "$@"
done
wait || true

echo
status=0
python3 tools/fuzz_summary.py table "$logs" "$@" || status=$?
if ((status)); then
  echo "fuzz: findings are in $build/findings/ (replay one by passing its file to the harness), logs in $logs/"
else
  echo "fuzz: $# harnesses ran $seconds s each$extra ($(clock $((SECONDS - started))) in all), nothing found"
fi
exit $status
