#!/usr/bin/env bash
# Sets everything up and starts the game: installs missing packages, builds (Release) the
# program and its content, and runs harvora in the game folder (its working directory).
# Without a display the game runs headless and says so.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=build/release
# Configured once: the build itself runs CMake again whenever a CMake file changes, and a
# configure at every start would cost a second or more before the window.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DHARVORA_BUILD_TESTS=OFF -DHARVORA_BUILD_BENCH=OFF -DHARVORA_BUILD_FUZZ=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target harvora

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export HARVORA_HEADLESS=1
fi
cd "$build/game"
exec ./harvora "$@"
