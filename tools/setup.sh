#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, only what is
# missing; safe to run any number of times. `tools/setup.sh fuzz` also
# installs the clang that builds the libFuzzer targets (tools/fuzz.sh).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3 ccache mold
  libspdlog-dev libfmt-dev libtomlplusplus-dev libsdl2-dev libimgui-dev
  zlib1g-dev libpng-dev libjpeg-dev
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
)
if [[ ${1:-} == fuzz ]]; then
  packages+=(clang-16 libclang-rt-16-dev)
fi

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
