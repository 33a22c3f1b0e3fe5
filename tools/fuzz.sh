#!/usr/bin/env bash
# A bounded real fuzzing run: builds every harness as a libFuzzer target with
# clang (coverage, AddressSanitizer and UndefinedBehaviorSanitizer on all the
# code it links) and runs each for a fixed time, a few at once, on a copy of
# its corpus. Prints the expected time at the start, a line per harness as it
# finishes (executions, coverage, result) and a table of them all at the end;
# fails when any harness found a crash, a sanitizer report, a time-out or a
# memory blow-up.
#
#   tools/fuzz.sh [-t SECONDS] [-j PARALLEL] [HARNESS...]
#
# Findings are kept in build/fuzz/findings/<harness>/, new corpus inputs in
# build/fuzz/corpus/<harness>/, each run's log in build/fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=150
parallel=3
while getopts "t:j:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-j PARALLEL] [HARNESS...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

if (($# == 0)); then
  set -- $(for f in fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done)
fi
for name in "$@"; do
  if [[ ! -f fuzz/${name}_fuzz.cpp ]]; then
    echo "fuzz: no harness named '$name' (fuzz/${name}_fuzz.cpp)" >&2
    exit 2
  fi
done
# Each harness runs for the given time (plus a few seconds to start and to load
# its corpus), `parallel` at once.
rounds=$((($# + parallel - 1) / parallel))
total=$((rounds * (seconds + 3)))
# A duration in seconds as h:mm:ss or m:ss.
clock() {
  if (($1 >= 3600)); then
    printf '%d:%02d:%02d' $(($1 / 3600)) $(($1 % 3600 / 60)) $(($1 % 60))
  else
    printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
  fi
}
echo "fuzz: $# harnesses x ${seconds} s, $parallel at once: about $(clock "$total") of fuzzing after the build" \
  "(the first build takes about 5 minutes on 4 cores; later ones reuse the compiler cache)"

tools/setup.sh fuzz
export CC=clang-16 CXX=clang++-16
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUK_LIBFUZZER=ON -DZUK_BENCH=OFF >/dev/null

targets=()
for name in "$@"; do targets+=("libfuzzer_$name"); done
cmake --build "$build" -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target "${targets[@]}"

mkdir -p "$build/logs"
run_one() {
  local name=$1
  local corpus=$build/corpus/$name findings=$build/findings/$name
  mkdir -p "$corpus" "$findings"
  # The harness's own input limit is written in its first line.
  local options
  options=$(sed -n '1s|^// libFuzzer options: ||p' "fuzz/${name}_fuzz.cpp")
  # shellcheck disable=SC2086
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/libfuzzer_$name" $options -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$name" \
    >"$build/logs/$name.log" 2>&1
}

# What a harness's log says: executions, coverage (cov, ft), corpus, memory, and
# the result (clean, or what it found) into the variables of those names.
read_log() {
  local name=$1 status=$2 log=$build/logs/$1.log last
  last=$(grep -E '#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -1)
  [[ -n $execs ]] || execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.*corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
  rss=$(sed -n 's/.*rss: \([0-9]*\)Mb.*/\1/p' <<<"$last")
  result=clean
  if ((status != 0)); then
    local unit
    unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | head -1)
    case ${unit##*/} in
      crash-*) result="FOUND crash" ;;
      timeout-*) result="FOUND time-out" ;;
      oom-*) result="FOUND out of memory" ;;
      leak-*) result="FOUND leak" ;;
      slow-unit-*) result="FOUND slow input" ;;
      *) result="FOUND (exit status $status)" ;;
    esac
  fi
}

started=$SECONDS
declare -A name_of status_of
finished=0
# Waits for any running harness and prints its line.
finish_one() {
  local pid status=0
  wait -n -p pid || status=$?
  local name=${name_of[$pid]}
  status_of[$name]=$status
  finished=$((finished + 1))
  read_log "$name" "$status"
  local elapsed=$((SECONDS - started)) left
  left=$((total - elapsed))
  ((left > 0 && finished < $#)) || left=0
  printf 'fuzz: [%d/%d] %-16s %-14s %10s execs  cov %-6s ft %-6s corpus %-9s %s done, about %s to go\n' \
    "$finished" "$#" "$name" "$result" "${execs:--}" "${cov:--}" "${ft:--}" "${corp:--}" "$(clock "$elapsed")" \
    "$(clock "$left")"
}

echo "fuzz: running $# harnesses, $seconds s each, $parallel at once (logs in $build/logs/)"
for name in "$@"; do
  while (($(jobs -rp | wc -l) >= parallel)); do finish_one "$@"; done
  run_one "$name" &
  name_of[$!]=$name
done
while ((finished < $#)); do finish_one "$@"; done

status=0
echo
printf '%-16s %10s %8s %8s %8s %7s  %s\n' harness execs cov ft corpus rss_mb result
for name in "$@"; do
  read_log "$name" "${status_of[$name]}"
  printf '%-16s %10s %8s %8s %8s %7s  %s\n' "$name" "${execs:--}" "${cov:--}" "${ft:--}" "${corp:--}" "${rss:--}" \
    "$result"
  if [[ $result != clean ]]; then
    status=1
    grep -E 'ERROR|runtime error|Test unit written|deadly signal|out-of-memory|timeout' "$build/logs/$name.log" |
      head -5 | sed 's/^/    /'
  fi
done
if ((status)); then
  echo "fuzz: findings are in $build/findings/ (replay one by passing its file to the harness)"
else
  echo "fuzz: $# harnesses ran $seconds s each ($(clock $((SECONDS - started))) in all), nothing found"
fi
exit $status
