#!/bin/sh
# Compiler launcher in front of ccache. A precompiled header's compile names
# the header it builds with -include, so the compiler would read that header's
# previous build (the .gch beside it) and the cache would key the new build by
# the old one: a fresh clone, which has none, would never find what a
# developer's rebuild stored, and everything compiled against the header
# would be compiled again. Each build of a precompiled header starts without
# its previous one.
prev=
for arg in "$@"; do
  if [ "$prev" = -o ]; then
    case $arg in *.gch) rm -f "$arg" ;; esac
  fi
  prev=$arg
done
exec "$@"
