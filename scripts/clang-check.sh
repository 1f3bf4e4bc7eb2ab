#!/usr/bin/env bash
# Compiles the program's libraries, tools and program with clang, warnings as errors, so the
# tree stays buildable with both compilers (./test.sh builds with GCC only, to stay within
# its time budget). Every file compiles alone (no unity build), so a missing include shows.
# Uses build/clang; arguments go to the build (e.g. -j 2).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/clang
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DHARVORA_UNITY_BUILD=OFF -DHARVORA_BUILD_TESTS=OFF -DHARVORA_BUILD_BENCH=OFF -DHARVORA_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" "$@"
echo "clang-check: the tree builds with clang"
