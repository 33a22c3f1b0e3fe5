#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) when needed, with
# the small programs beside it (matchrun, soundplay), and runs it; arguments
# go to the program. ZUK_JOBS sets how many files compile at once (default:
# one per core).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF -DZUK_BENCH=OFF >/dev/null
cmake --build build/release -j "${ZUK_JOBS:-$(nproc)}" --target vostremalin2 demo_data matchrun soundplay
# Without a game data folder the program starts on the demonstration folder, with the
# built-in presentation plug-in so the overlays (F3, Backtick, F4, F7) can be tried.
case " $* " in
  *" --game_data_root"*) exec build/release/vostremalin2 "$@" ;;
esac
if [ -n "${ZUK_GAME_DATA_ROOT:-}" ]; then
  exec build/release/vostremalin2 "$@"
fi
exec build/release/vostremalin2 --game_data_root build/release/demo --gpu_plugin sdl --show_debug_overlay "$@"
