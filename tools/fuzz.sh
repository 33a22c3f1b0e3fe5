#!/usr/bin/env bash
# A bounded real fuzzing run: builds every harness as a libFuzzer target with
# clang (coverage, AddressSanitizer and UndefinedBehaviorSanitizer on all the
# code it links) and runs each for a fixed time, a few at once, on a copy of
# its corpus. Prints each harness's final coverage; fails when any harness
# found a crash, a sanitizer report, a time-out or a memory blow-up.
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

tools/setup.sh fuzz
export CC=clang-16 CXX=clang++-16
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUK_LIBFUZZER=ON -DZUK_BENCH=OFF >/dev/null

if (($# == 0)); then
  set -- $(for f in fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done)
fi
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

status=0
pids=()
names=()
for name in "$@"; do
  while (($(jobs -rp | wc -l) >= parallel)); do sleep 1; done
  run_one "$name" &
  pids+=($!)
  names+=("$name")
done
printf '%-16s %8s %8s %8s %7s  %s\n' harness cov ft corpus rss_mb result
for i in "${!pids[@]}"; do
  name=${names[$i]}
  result=clean
  wait "${pids[$i]}" || result=FOUND
  log=$build/logs/$name.log
  last=$(grep -E '#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.*corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
  rss=$(sed -n 's/.*rss: \([0-9]*\)Mb.*/\1/p' <<<"$last")
  printf '%-16s %8s %8s %8s %7s  %s\n' "$name" "${cov:--}" "${ft:--}" "${corp:--}" "${rss:--}" "$result"
  if [[ $result != clean ]]; then
    status=1
    grep -E 'ERROR|runtime error|Test unit written|deadly signal|out-of-memory|timeout' "$log" | head -5 | sed 's/^/    /'
  fi
done
exit $status
