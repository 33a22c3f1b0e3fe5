#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, only what is
# missing; safe to run any number of times (`tools/setup.sh fuzz`, which
# tools/fuzz.sh runs, installs the same).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3 ccache mold
  libspdlog-dev libfmt-dev libtomlplusplus-dev libsdl2-dev libimgui-dev
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsodium-dev
  xvfb xauth
  # The X core fonts SDL's own message box writes with: without them the start-up failure box
  # never shows (on a desktop without zenity).
  xfonts-base
  libavcodec-dev sox
  libfreetype-dev fonts-dejavu-core
  libxxhash-dev
  libcli11-dev
  # The formatter the tree is kept in (tools/format.sh): its version is pinned, since another
  # version formats some constructs differently.
  clang-format-14
  # The compiler of the sanitizer builds (test.sh) and of the libFuzzer targets (tools/fuzz.sh),
  # with its sanitizer runtimes and the symbolizer that gives their reports file names and lines.
  clang-16 libclang-rt-16-dev llvm-16
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The overlay library's SDL back ends are compiled from the sources its package
# keeps under its documentation folder (runtime/CMakeLists.txt); slim images
# drop /usr/share/doc while installing, so the package can be there without them.
backends=/usr/share/doc/libimgui-dev/examples/backends
absent=()
for f in imgui_impl_sdl.cpp imgui_impl_sdlrenderer.cpp; do
  [[ -f $backends/$f ]] || absent+=("$backends/$f")
done
if ((${#absent[@]})); then
  echo "setup: the overlay library's SDL back ends are missing: ${absent[*]}" >&2
  echo "setup: they come with the package libimgui-dev, but this system leaves documentation folders out" >&2
  echo "setup: when it installs a package (see /etc/dpkg/dpkg.cfg.d/). Add a file there holding the line" >&2
  echo "setup:   path-include=/usr/share/doc/libimgui-dev/*" >&2
  echo "setup: then run: apt-get install --reinstall libimgui-dev" >&2
  exit 1
fi
