#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: when everything is present it only checks and says nothing.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config clang ccache mold python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # libraries the program calls
  libsdl2-dev libpng-dev libjpeg-dev zlib1g-dev libvorbisidec-dev libboost-dev libx11-dev libxext-dev libxss-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libunwind-dev libdw-dev libopenjp2-7-dev libopenmpt-dev libmpg123-dev
  # the 3-D device: OpenGL headers, and Mesa's drivers (the software one runs the GL tests)
  libgl1-mesa-dev libgl1-mesa-dri
  # references the benchmarks measure against
  libpixman-1-dev libexpat1-dev libboost-serialization-dev libcairo2-dev libxmp-dev
  # the sound tests encode Ogg Vorbis files with libvorbis
  libvorbis-dev
  # movies: Ogg Theora, played by the movie player and made for its tests
  libtheora-dev
  # the content build renders the SVG art
  librsvg2-bin
  # the window smoke test runs under a virtual display
  xvfb xauth
  # the window play driver (scripts/play_window.py) clicks and types through XTEST
  libxtst6
  # the install tests check the desktop entry and the AppStream metadata with the desktop's tools
  desktop-file-utils appstream
)

# One question to the package database for all of them: asked one by one, the check alone
# takes seconds on a busy machine at every start.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)
declare -A have=()
while read -r name; do [ -n "$name" ] && have[$name]=1; done <<<"$installed"
missing=()
for p in "${packages[@]}"; do
  [ -n "${have[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
