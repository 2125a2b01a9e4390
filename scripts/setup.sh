#!/usr/bin/env bash
# Installs the Debian 12 packages the tool and its tests need. Does nothing when they are all present.
# `scripts/setup.sh windows` also installs what make test-windows needs: the MinGW-w64 cross
# compiler (its posix-threads variant, which std::thread in GoogleTest needs), GoogleTest's
# sources to build with it, and 64-bit Wine to run the tests (no i386 architecture needed).
set -euo pipefail
# Qt Charts' CMake package needs Qt OpenGL's, which Debian 12 ships in libqt6opengl6-dev and does
# not pull in with qt6-charts-dev.
packages=(
  cmake g++ make pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libmodbus-dev socat xvfb xauth
  fonts-liberation fonts-dejavu-core
  dpkg-dev desktop-file-utils man-db
)
if [ "${1:-}" = windows ]; then
  packages=(cmake make g++-mingw-w64-x86-64-posix googletest wine64)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
