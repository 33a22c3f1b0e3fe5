#!/usr/bin/env bash
# Runs the ThreadSanitizer passes: every entry (a test program, or
# program:gtest-filter) PASSES times, as shards spread over JOBS processes at
# once, so the passes' wall time falls with the cores. Each shard reports to
# its own folder; any race report (also one from a process a test started) or
# a failed shard fails the run, naming it and printing its output and reports.
#
#   tools/tsan_runs.sh TEST_DIR REPORT_DIR JOBS PASSES ENTRY...
#
# An entry whose program is written program@N (test_determinism@1:Suite.*) runs
# in the first N passes only: for suites that run whole fights, where one pass
# already sees thousands of frames of every thread.
#
# An entry written !program runs by itself, after the others, one pass after
# another, for a program that must not run beside other programs.
#
# Without a display each shard runs under an X server of its own (Xvfb, never
# resetting: a reset between two tests refuses connections for a moment, long
# enough on a busy machine for the next test to find no display and skip), so
# the window tests of two programs never meet on one display.
#
# TSAN_OPTIONS is taken from the environment; log_path is set per shard. Each
# entry is run in as many shards as JOBS allows when every pass of every entry
# runs at once (at least one, at most four), so a long program does not hold
# the run up on many cores and costs no extra starts on two. An entry that runs
# in fewer passes (program@N) is a long one run seldom: with more than two jobs
# it is split into PASSES/N times as many shards (at most four), so on many
# cores it runs as several shards side by side and not as one long pole.
set -euo pipefail
if [[ $# -lt 5 ]]; then
  echo "usage: tsan_runs.sh TEST_DIR REPORT_DIR JOBS PASSES ENTRY..." >&2
  exit 2
fi
tests=$1 reports=$2 jobs=$3 passes=$4
shift 4
rm -rf "$reports"
mkdir -p "$reports"
reports=$(cd "$reports" && pwd)
shards=$(((jobs + $# * passes - 1) / ($# * passes)))
((shards < 1)) && shards=1
((shards > 4)) && shards=4

display=
if [[ -z ${DISPLAY:-} ]] && command -v xvfb-run >/dev/null; then display=1; fi

# One line per shard: pass, shard index, entry number, the entry's shard count, entry. The entries of
# fewer passes (the long ones) come first, so they do not start last and hold the run up while the other
# jobs stand idle; then the passes one after another, so pass 1 of every entry starts first.
list=$reports/shards.txt
long=$reports/long.txt
alone=$reports/alone.txt
: >"$list"
: >"$long"
: >"$alone"
for ((pass = 1; pass <= passes; ++pass)); do
  entry=0
  for job in "$@"; do
    entry=$((entry + 1))
    out=$list
    if [[ $job == !* ]]; then
      job=${job#!}
      out=$alone
    fi
    program=${job%%:*}
    count=$shards
    if [[ $program == *@* ]]; then
      [[ $out == "$list" ]] && out=$long
      runs=${program#*@}
      ((pass > runs)) && continue
      job=${program%@*}${job#"$program"}
      if ((jobs > 2 && runs < passes)); then
        count=$((shards * ((passes + runs - 1) / runs)))
        ((count > 4)) && count=4
        ((count < shards)) && count=$shards
      fi
    fi
    for ((index = 0; index < count; ++index)); do echo "$pass $index $entry $count $job" >>"$out"; done
  done
done
cat "$list" >>"$long"
mv "$long" "$list"

run_shard() {
  local pass=$1 index=$2 entry=$3 count=$4 job=$5 program filter=() status=0
  program=${job%%:*}
  [[ $job == *:* ]] && filter=("--gtest_filter=${job#*:}")
  local name=pass$pass.$entry.$program.shard$((index + 1))
  local dir=$reports/$name wrapper=()
  # GoogleTest's temporary folder is the shard's own, so tests that use fixed
  # names in it never meet another shard, or another run on the machine.
  mkdir -p "$dir/tmp"
  # Each shard looks for a free display from a number of its own, so shards
  # starting together do not take the same one.
  [[ -n $display ]] && wrapper=(xvfb-run -a -n $((200 + 10 * (pass * 20 + entry) + 2 * index)) -s "-screen 0 1280x720x24 -noreset")
  (cd "$tests" && GTEST_TOTAL_SHARDS=$count GTEST_SHARD_INDEX=$index TEST_TMPDIR=$dir/tmp/ \
    TSAN_OPTIONS="${TSAN_OPTIONS:-} log_path=$dir/report" \
    "${wrapper[@]}" "./$program" --gtest_brief=1 "${filter[@]}") >"$dir/output.txt" 2>&1 || status=$?
  if compgen -G "$dir/report*" >/dev/null; then
    echo "tsan: ThreadSanitizer reported races in $name (${job}):" >&2
    cat "$dir/output.txt" "$dir"/report* >&2
    return 1
  fi
  if [[ $status -ne 0 ]]; then
    echo "tsan: $name (${job}) failed with status $status:" >&2
    cat "$dir/output.txt" >&2
    return 1
  fi
  echo "tsan: pass $pass, $job, shard $((index + 1)) of $count: clean"
}
export -f run_shard
export tests reports display

echo "tsan: $# programs, $passes passes, $shards shards each, $jobs at once"
status=0
xargs -r -P "$jobs" -L 1 bash -c 'run_shard "$@"' tsan_runs.sh-shard <"$list" || status=$?
xargs -r -P 1 -L 1 bash -c 'run_shard "$@"' tsan_runs.sh-shard <"$alone" || status=$?
exit $((status == 0 ? 0 : 1))
