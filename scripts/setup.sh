#!/usr/bin/env bash
# Installs the Debian 12 packages the tool and its tests need. Does nothing when they are all present.
# `scripts/setup.sh windows` installs what the Windows build needs instead: the MinGW-w64 cross
# compiler (its posix-threads variant, which std::thread needs), Ninja, dpkg-dev to unpack
# Debian's Qt sources (scripts/windows-qt.sh), GoogleTest's sources to build with it, NSIS for
# the installer, and for the tests 64-bit Wine (no i386 architecture needed), Xvfb and the fonts
# Wine draws Windows' text with. It also adds the deb-src entry that `apt-get source` needs.
set -euo pipefail
# Qt Charts' CMake package needs Qt OpenGL's, which Debian 12 ships in libqt6opengl6-dev and does
# not pull in with qt6-charts-dev.
packages=(
  cmake g++ make pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libmodbus-dev socat xvfb xauth ccache mold
  fonts-liberation fonts-dejavu-core
  dpkg-dev desktop-file-utils man-db
)
if [ "${1:-}" = windows ]; then
  packages=(cmake make ninja-build g++-mingw-w64-x86-64-posix dpkg-dev googletest nsis wine64
    xvfb xauth fonts-wine qt6-base-dev ccache)
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=no

# Debian's sources from the archive this machine installs from: the same address, suites and
# key as its "deb" entry for Debian, as "deb-src".
if [ "${1:-}" = windows ] && ! apt-get source --print-uris qt6-base > /dev/null 2>&1; then
  entry=/etc/apt/sources.list.d/kv730r-deb-src.sources
  stanza=$(awk 'BEGIN { RS = ""; FS = "\n" }
    /(^|\n)Types:.*deb/ && /URIs:[^\n]*\/debian\/?(\n|$)/ { print; exit }' \
    $(ls /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v kv730r) /dev/null || true)
  if [ -n "$stanza" ]; then
    echo "$stanza" | grep -v '^#' | sed 's/^Types:.*/Types: deb-src/' | $sudo tee "$entry" > /dev/null
  else
    grep -hE '^deb +(\[[^]]*\] +)?[a-z]+://[^ ]*/debian/? ' /etc/apt/sources.list 2>/dev/null |
      sed 's/^deb /deb-src /' | $sudo tee /etc/apt/sources.list.d/kv730r-deb-src.list > /dev/null
  fi
  $sudo apt-get update -qq
  updated=yes
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
[ $updated = yes ] || $sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
