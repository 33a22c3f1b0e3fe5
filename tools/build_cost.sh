#!/usr/bin/env bash
# What a cold CI run costs: clones the project (REV, default HEAD) into a fresh
# folder, runs .ci/run there with the compiler cache off, and prints the CPU
# time (user + system) of each phase, the compiles and links within the two
# builds, and the ten most expensive translation units.
#
#   tools/build_cost.sh [--keep] [--cache] [REV]
#
# Takes as long as a cold CI run. The logs stay in the printed folder; the
# clone is removed unless --keep is given. With --cache the compiler cache
# stays on, as in a real CI run on a machine where the project was built
# before: the figures then show what a warm CI run costs. Set ZUK_JOBS to limit parallelism
# (ZUK_JOBS=2 taskset -c 0,1 tools/build_cost.sh shows a 2-core machine).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
keep=0
cache=0
while [[ ${1:-} == --* ]]; do
  case $1 in
    --keep) keep=1 ;;
    --cache) cache=1 ;;
    *) echo "build_cost: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
rev=${1:-HEAD}
work=$(mktemp -d "${TMPDIR:-/tmp}/build_cost.XXXXXX")
# The saves' tests lock a folder by taking the file system's other user for a
# while, so the clone must be open to others, as a checkout normally is.
chmod 755 "$work"
git clone -q "$src" "$work/src"
git -C "$work/src" checkout -q "$(git -C "$src" rev-parse "$rev")"
if [[ $cache -eq 1 ]]; then what="warm (compiler cache on)"; else what=cold; fi
echo "build_cost: $what .ci/run of $(git -C "$work/src" log -1 --format='%h %s' | cut -c1-80)"
echo "build_cost: logs in $work"
export ZUK_PHASE_LOG=$work/phases.log
if [[ $cache -eq 0 ]]; then
  # Without the cache every compile and link reports its own CPU time.
  export CCACHE_DISABLE=1 ZUK_COST_LOG=$work/units.log
else
  unset ZUK_COST_LOG
fi
: >"$work/units.log"
: >"$ZUK_PHASE_LOG"
status=0
(cd "$work/src" && /usr/bin/time -o "$work/total.txt" -f "%e %U %S" .ci/run) >"$work/run.log" 2>&1 || status=$?
python3 - "$work" <<'PY'
import collections, os, sys
work = sys.argv[1]
src = os.path.join(work, "src")
phases = [l.split() for l in open(os.path.join(work, "phases.log")) if l.strip()]
units = []
for line in open(os.path.join(work, "units.log")):
    parts = line.split(maxsplit=3)
    if len(parts) == 4 and parts[0] in ("compile", "link"):
        units.append((parts[0], float(parts[1]) + float(parts[2]), parts[3].strip()))
wall, user, system = open(os.path.join(work, "total.txt")).read().split()[-3:]
print(f"\n{'phase':<16}{'CPU s':>10}{'wall s':>10}")
for name, cpu, secs in phases:
    print(f"{name:<16}{float(cpu):>10.0f}{int(secs):>10}")
print(f"{'total':<16}{float(user) + float(system):>10.0f}{float(wall):>10.0f}"
      f"   ({(float(user) + float(system)) / 60:.1f} CPU-minutes)")
sums = collections.defaultdict(lambda: [0.0, 0])
for kind, cpu, out in units:
    build = "tsan" if "/build/tsan/" in out else "test"
    sums[(build, kind)][0] += cpu
    sums[(build, kind)][1] += 1
if not units:
    sys.exit(0)
print(f"\n{'within builds':<16}{'CPU s':>10}{'count':>10}")
for (build, kind), (cpu, n) in sorted(sums.items()):
    print(f"{build + ' ' + kind + 's':<16}{cpu:>10.0f}{n:>10}")
print("\nten most expensive translation units (CPU s):")
for kind, cpu, out in sorted((u for u in units if u[0] == "compile"), key=lambda u: -u[1])[:10]:
    print(f"{cpu:>8.1f}  {os.path.relpath(out, src)}")
PY
if [[ $status -ne 0 ]]; then
  echo "build_cost: .ci/run failed ($status); see $work/run.log"
fi
if [[ $keep -eq 0 ]]; then rm -rf "$work/src"; fi
exit "$status"
