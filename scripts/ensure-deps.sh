#!/usr/bin/env bash
# The one list of Debian packages Quorlin needs to build, test and run.
# Installs whatever is missing; does nothing when everything is present.
set -euo pipefail

QUORLIN_PACKAGES=(
  cmake ninja-build lld g++ pkg-config
  qt6-base-dev qt6-image-formats-plugins libqt6svg6 libgl-dev
  libopencc-dev opencc libgif-dev
  libgtest-dev libbenchmark-dev
  fonts-wqy-zenhei xfonts-wqy fonts-liberation2
  xvfb xauth socat iproute2
  libreoffice-calc-nogui libreoffice-writer-nogui python3-uno imagemagick exiv2
  python3
  clang libclang-rt-14-dev
  dpkg-dev file desktop-file-utils lintian
)

missing=()
for p in "${QUORLIN_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=()
  if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update
  "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
