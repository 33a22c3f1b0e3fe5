#!/usr/bin/env bash
# Runs the benchmark programs for ./bench.sh, one after another, then prints
# the summary table and draws it (tools/bench_summary.py). Each program's
# output goes to RESULTS/NAME.txt and its ratio record to
# RESULTS/NAME.ratios.tsv; the arguments after "--" go to every program.
# Before each program a line says which it is of how many, how many are done
# and about how long the rest take: from each program's time in the run
# before (kept beside RESULTS in bench_times.tsv), or the mean of those done
# so far for a program without one. After each, how long it took. Exits 1,
# naming them, when a program failed.
#
#   tools/bench_programs.sh RESULTS PROGRAM... [-- ARGS...]
set -euo pipefail
if (($# < 2)); then
  echo "usage: tools/bench_programs.sh RESULTS PROGRAM... [-- ARGS...]" >&2
  exit 2
fi
results=$1
shift
programs=()
while (($#)) && [[ $1 != -- ]]; do
  programs+=("$1")
  shift
done
(($#)) && shift
times=$(dirname "$results")/bench_times.tsv

# "1h 02m", "12m 05s", "40s".
duration() {
  local s=$1
  if ((s >= 3600)); then
    printf '%dh %02dm' $((s / 3600)) $((s / 60 % 60))
  elif ((s >= 60)); then
    printf '%dm %02ds' $((s / 60)) $((s % 60))
  else
    printf '%ds' "$s"
  fi
}

declare -A before=()
if [[ -f $times ]]; then
  while IFS=$'\t' read -r name seconds; do
    [[ $seconds =~ ^[0-9]+$ ]] && before[$name]=$seconds
  done <"$times"
fi

rm -rf "$results"
mkdir -p "$results"
total=${#programs[@]}
done_count=0
done_seconds=0
failed=()
new_times=()
for b in "${programs[@]}"; do
  name=${b##*/}
  # The time left: the rest's times of the run before, else the mean so far.
  left=0
  known=1
  for rest in "${programs[@]:done_count}"; do
    rest=${rest##*/}
    if [[ -n ${before[$rest]:-} ]]; then
      left=$((left + before[$rest]))
    elif ((done_count > 0)); then
      left=$((left + done_seconds / done_count))
    else
      known=0
    fi
  done
  if ((known)); then
    echo "== $name: program $((done_count + 1)) of $total ($done_count done, about $(duration "$left") left)"
  else
    echo "== $name: program $((done_count + 1)) of $total ($done_count done)"
  fi
  started=$SECONDS
  status=0
  "$b" --ratio_record="$results/$name.ratios.tsv" "$@" 2>&1 | tee "$results/$name.txt" || status=$?
  took=$((SECONDS - started))
  done_count=$((done_count + 1))
  done_seconds=$((done_seconds + took))
  new_times+=("$name"$'\t'"$took")
  if [[ $status -ne 0 ]]; then
    echo "== $name failed (exit status $status) after $(duration "$took")"
    failed+=("$name")
  else
    echo "== $name done in $(duration "$took")"
  fi
done
# The times of this run, for the next one's estimate (programs not run this
# time keep theirs).
for name in "${!before[@]}"; do
  [[ " ${programs[*]##*/} " == *" $name "* ]] || new_times+=("$name"$'\t'"${before[$name]}")
done
printf '%s\n' "${new_times[@]}" >"$times"
echo
echo "bench: $total program(s) run in $(duration "$done_seconds")"
python3 "$(dirname "$0")/bench_summary.py" "$results"
if ((${#failed[@]})); then
  echo "bench: ${#failed[@]} program(s) failed: ${failed[*]}" >&2
  exit 1
fi
