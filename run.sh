#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) when needed, with
# the small programs beside it (matchrun, soundplay), and runs it; arguments
# go to the program. ZUK_JOBS sets how many files compile at once (default:
# one per core).
#
#   ./run.sh                      the fixture game (build/release/fixture_game) in the window
#   ./run.sh --demo [flags]       the demonstration title instead
#   ./run.sh --game_data_root DIR [flags]   a game data folder of your own
#   ./run.sh --print-command [...]          prints the command it would run, and runs nothing
set -euo pipefail
cd "$(dirname "$0")"

print_only=false
demo=false
args=()
for arg in "$@"; do
  case "$arg" in
    --print-command) print_only=true ;;
    --demo) demo=true ;;
    *) args+=("$arg") ;;
  esac
done

program=build/release/vostremalin2
# Without a game data folder the program starts on the fixture game the build writes; the
# built-in presentation plug-in carries the overlays (F3, Backtick, F4, F7). The
# demonstration folder is there for the overlays alone.
if $demo; then
  command=("$program" --game_data_root build/release/demo --gpu_plugin sdl --show_debug_overlay)
elif [[ " ${args[*]-} " == *" --game_data_root"* || -n "${ZUK_GAME_DATA_ROOT:-}" ]]; then
  command=("$program")
else
  command=("$program" --game_data_root build/release/fixture_game --gpu_plugin sdl --show_debug_overlay)
fi
command+=("${args[@]+"${args[@]}"}")

if $print_only; then
  printf '%s\n' "${command[*]}"
  exit 0
fi

tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF -DZUK_BENCH=OFF >/dev/null
cmake --build build/release -j "${ZUK_JOBS:-$(nproc)}" --target vostremalin2 demo_data fixture_game_data matchrun soundplay
exec "${command[@]}"
