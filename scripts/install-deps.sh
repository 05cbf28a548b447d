#!/usr/bin/env bash
# Installs every Debian package Ironwake needs to build, play and test.
# Idempotent: packages already present are left alone by apt-get.
set -euo pipefail

PACKAGES=(
  clang lld cmake pkg-config ccache
  libsdl2-dev libsdl2-mixer-dev libbullet-dev libenet-dev libsqlite3-dev
  libmsgpack-cxx-dev nlohmann-json3-dev libglm-dev libstb-dev libimgui-dev libepoxy-dev
  libgl-dev libgles-dev libegl-dev libgl1-mesa-dri mesa-utils fonts-dejavu-core
  xvfb xauth imagemagick
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3 valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
echo "install-deps: done"
