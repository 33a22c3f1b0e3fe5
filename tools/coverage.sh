#!/usr/bin/env bash
# Which written game routines the tests and the game's own joined runs execute,
# measured with clang's source-based coverage:
#
#   tools/coverage.sh                builds build/coverage, runs ctest and the joined runs, prints the report
#   tools/coverage.sh --joined-only  builds only what the joined runs need and runs only them
#
# The joined runs are matchrun's: every road it offers (`--road`, and each name
# `matchrun --list-roads` prints as `--road NAME`), `--bout`, the plain fight and
# `--computer`. Each set of runs writes its own profiles (one file per process
# and program, a forked child's counts added to its parent's file), which are
# merged and read against the function table's symbol list by
# tools/coverage_report.py. The report goes to standard output and to
# build/coverage/report/coverage.txt (coverage-joined.txt for --joined-only;
# every routine also as rows of routines.tsv, routines-joined.tsv); the runs'
# logs are in build/coverage/report/. ZUK_JOBS sets how many files compile and
# how many tests and runs go at once (default: one per core). Exits with 1 when
# a test or run failed or the report's two counts disagree, after printing the
# report.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
joined_only=0
for arg in "$@"; do
  case $arg in
  --joined-only) joined_only=1 ;;
  -h | --help)
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
    ;;
  *)
    echo "coverage: unknown argument '$arg' (try --help)" >&2
    exit 2
    ;;
  esac
done
jobs=${ZUK_JOBS:-$(nproc)}
build=build/coverage
report=$build/report
profiles=$build/profiles
say() { echo "coverage: $*" >&2; }
started=$SECONDS

tools/setup.sh
for tool in llvm-profdata-16 llvm-cov-16 llvm-cxxfilt-16; do
  command -v $tool >/dev/null || {
    say "$tool is missing (the package llvm-16, which tools/setup.sh installs)"
    exit 2
  }
done

# The libraries at the sanitizer builds' optimisation (ZUK_SANITIZE_LIB_OPT), the
# test files as they are, no sanitizer; the compiler cache as in the other builds.
# Everything but the report goes to standard error.
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DZUK_COVERAGE=ON >/dev/null
if ((joined_only)); then
  say "building matchrun ($jobs at once)"
  cmake --build $build -j "$jobs" --target matchrun >&2
else
  say "building the game, the programs and the tests ($jobs at once)"
  cmake --build $build -j "$jobs" >&2
fi
say "built in $((SECONDS - started)) s"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
failed=()
mkdir -p "$report"
sets=(joined)
((joined_only)) || sets=(ctest joined)
for set in "${sets[@]}"; do
  rm -rf "${profiles:?}/$set"
  mkdir -p "$profiles/$set"
done
# %p: a file of each process's own; %m: the program's signature, and the counts of
# processes that share a file (a forked child with its parent, a process id used
# again) are added together under a lock instead of one overwriting another.
pattern='%p-%m.profraw'

if ((!joined_only)); then
  # The program's window tests need a display: without one ctest runs under Xvfb (as test.sh does).
  display=()
  if [[ -z ${DISPLAY:-} ]] && command -v xvfb-run >/dev/null; then
    display=(xvfb-run -a -s "-screen 0 1280x720x24 -noreset")
  fi
  say "ctest ($jobs at once)"
  step=$SECONDS
  if ! LLVM_PROFILE_FILE="$root/$profiles/ctest/$pattern" "${display[@]}" \
    ctest --test-dir $build --output-on-failure -j "$jobs" --repeat until-pass:2 >"$report/ctest.log" 2>&1; then
    failed+=("ctest (see $report/ctest.log)")
  fi
  tail -n 3 "$report/ctest.log" >&2
  say "ctest took $((SECONDS - step)) s"
fi

# The joined runs, side by side.
matchrun=$build/matchrun
runs=()
roads=$(LLVM_PROFILE_FILE=/dev/null $matchrun --list-roads 2>/dev/null) || roads=
runs+=("road:--road")
while read -r road; do
  [[ -n $road ]] && runs+=("road-$road:--road $road")
done <<<"$roads"
runs+=("bout:--bout" "fight:" "computer:--computer")
say "the joined runs: ${runs[*]%%:*}"
step=$SECONDS
pids=()
names=()
for run in "${runs[@]}"; do
  name=${run%%:*}
  read -r -a options <<<"${run#*:}"
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  # Each road plays on a user-data folder of its own, so that the console's
  # saves reach the disk; the load road runs twice on its folder: the first
  # run makes the save that the second loads.
  passes=1
  if [[ $name == road-* ]]; then
    rm -rf "$report/user-data-$name"
    options+=(--user-data "$report/user-data-$name")
    [[ $name == road-load-progress ]] && passes=2
  fi
  (
    start=$SECONDS
    code=0
    for ((pass = 1; pass <= passes && code == 0; ++pass)); do
      LLVM_PROFILE_FILE="$root/$profiles/joined/$pattern" $matchrun "${options[@]}" >"$report/joined-$name.log" \
        2>"$report/joined-$name.err" || code=$?
      # A road of two programs gives each side a folder of its own and refuses one.
      if ((code == 2)) && grep -q 'is played by two programs' "$report/joined-$name.err"; then
        code=0
        LLVM_PROFILE_FILE="$root/$profiles/joined/$pattern" $matchrun "${options[@]:0:${#options[@]}-2}" \
          >"$report/joined-$name.log" 2>"$report/joined-$name.err" || code=$?
      fi
    done
    echo "$code $((SECONDS - start))" >"$report/joined-$name.status"
  ) &
  pids+=($!)
  names+=("$name")
done
wait "${pids[@]}" || true
for name in "${names[@]}"; do
  read -r code secs <"$report/joined-$name.status"
  say "  $name: exit $code, $secs s"
  ((code == 0)) || failed+=("the joined run $name (exit $code; see $report/joined-$name.err)")
done
say "the joined runs took $((SECONDS - step)) s"

# Merged profiles, read back over every program the build made (the game's code
# is in each, and a file's coverage is the same from any of them).
step=$SECONDS
objects=()
while IFS= read -r -d '' file; do
  [[ $(head -c 4 "$file" | od -An -c | tr -d ' ') == 177ELF ]] && objects+=("$file")
done < <(find $build -path "$build/CMakeFiles" -prune -o -path '*/CMakeFiles/*' -prune -o -type f -perm -u+x -print0 |
  sort -z)
if ((joined_only)); then objects=("$matchrun"); fi
object_args=("${objects[0]}")
for o in "${objects[@]:1}"; do object_args+=(-object "$o"); done
report_args=()
for set in "${sets[@]}"; do
  find "$profiles/$set" -name '*.profraw' >"$profiles/$set.list"
  if [[ ! -s $profiles/$set.list ]]; then
    say "no profile was written by $set"
    exit 1
  fi
  llvm-profdata-16 merge -sparse -num-threads="$jobs" -f "$profiles/$set.list" -o "$profiles/$set.profdata"
  llvm-profdata-16 merge -text "$profiles/$set.profdata" -o "$profiles/$set.proftext"
  llvm-cov-16 export -format=lcov -instr-profile="$profiles/$set.profdata" -num-threads="$jobs" \
    "${object_args[@]}" >"$profiles/$set.lcov" 2>"$report/$set-export.err"
  report_args+=(--run "$set" "$profiles/$set.lcov" "$profiles/$set.proftext")
done
say "merged and exported in $((SECONDS - step)) s ($(wc -l <"$profiles/${sets[0]}.list") profiles of ${sets[0]})"

title="Coverage of the written game routines: ${sets[*]} ($(git rev-parse --short HEAD 2>/dev/null || echo tree))"
suffix=
((joined_only)) && suffix=-joined
status=0
python3 tools/coverage_report.py --symbols $build/generated/matchrun_symbols.txt --root "$root" --build $build \
  --title "$title" --tsv "$report/routines$suffix.tsv" "${report_args[@]}" >"$report/coverage$suffix.txt" || status=$?
cat "$report/coverage$suffix.txt"
say "finished in $((SECONDS - started)) s; the report is in $report/coverage$suffix.txt"
for f in "${failed[@]}"; do
  say "failed: $f"
  status=1
done
exit $status
