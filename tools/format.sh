#!/usr/bin/env bash
# Formats every C++ file the repository tracks with the project's .clang-format,
# or, with --check, lists the files that differ from it and fails. The
# formatter's version is the one tools/setup.sh installs: another version
# formats some constructs differently.
#
#   tools/format.sh            format the tree in place
#   tools/format.sh --check    change nothing; exit 1 naming each file that differs
#   tools/format.sh FILE...    format just these files (only the C++ ones: a markdown or
#                              script file named among them is left as it is)
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
# The files it keeps in the format: the C++ ones.
cpp_patterns=('*.cpp' '*.h' '*.hpp' '*.cc' '*.inc' '*.c')
if ! command -v "$formatter" >/dev/null; then
  echo "format: $formatter is missing; tools/setup.sh installs it" >&2
  exit 2
fi
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
if (($#)); then
  # The formatter would read any file as C++ and reflow it: a list taken from `git diff --name-only`
  # names docs and scripts too, and those are left alone.
  files=()
  for f in "$@"; do
    [[ -f $f ]] || continue
    for pattern in "${cpp_patterns[@]}"; do
      # shellcheck disable=SC2053  # the pattern is meant to match
      if [[ $f == $pattern ]]; then
        files+=("$f")
        break
      fi
    done
  done
else
  mapfile -t files < <(git ls-files -- "${cpp_patterns[@]}")
fi
((${#files[@]})) || exit 0
if ((check == 0)); then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 "$formatter" -i --style=file
  exit 0
fi
# A batch is checked in one call; only a batch that differs is gone through file by file, so that
# each file that differs is one short line of output.
differ=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 sh -c \
  '"$0" --style=file --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
   for f; do "$0" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$formatter" | sort)
if [[ -n $differ ]]; then
  echo "format: these files differ from .clang-format (tools/format.sh formats them):" >&2
  echo "$differ" | sed 's/^/  /' >&2
  exit 1
fi
