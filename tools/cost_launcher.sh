#!/usr/bin/env bash
# Compiler and linker launcher of tools/build_cost.sh: runs the command and
# appends "kind cpu-seconds output" to $ZUK_COST_LOG (compile or link, by
# whether the command compiles with -c).
kind=link
out=?
prev=
for a in "$@"; do
  [[ $a == -c ]] && kind=compile
  [[ $prev == -o ]] && out=$a
  prev=$a
done
/usr/bin/time -a -o "${ZUK_COST_LOG:-/dev/null}" -f "$kind %U %S $PWD/$out" "$@"
