#!/usr/bin/env bash
# Builds the whole tree with clang, tests included, warnings as errors, so the tree stays
# buildable with both compilers (./test.sh builds with GCC only, to stay within its time
# budget). Every file compiles alone (no unity build), so a missing include shows. Then runs
# the game's test programs, and checks that the farm-day and walkers digests
# (tests/game/zeda/scripted_day*_test.cpp) come out byte for byte the same as in a GCC build:
# the floating-point steps of the farm give one game whichever compiler built it.
# Uses build/clang, and the GCC tree of ./test.sh (build/debug, configured and its zeda tests
# built here when missing; HARVORA_GCC_BUILD_DIR names another). Arguments go to the builds
# (e.g. -j 2); JOBS sets how many tests run at once (every core by default).
#
#   JOBS=2 scripts/clang-check.sh -j 2
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=build/clang
gcc_build=${HARVORA_GCC_BUILD_DIR:-build/debug}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DHARVORA_UNITY_BUILD=OFF -DHARVORA_BUILD_TESTS=ON -DHARVORA_BUILD_BENCH=OFF -DHARVORA_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" "$@"
echo "clang-check: the tree and its tests build with clang"

test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/harvora-clang-check.XXXXXX")
trap 'rm -rf "$test_tmp"' EXIT
# The game's test programs: every CTest entry of a program built from tests/game (entries are
# registered at the top of the tree, named after their program: game_zeda, game_screens.shard0,
# ...). Each program must have entries, so a change to how tests register cannot leave this step
# running nothing and passing.
programs=$(find "$build/tests/game" -type f -name 'test_game_*' -perm -u+x -printf '%f\n' | sed 's/^test_//' | sort)
if [ -z "$programs" ]; then
  echo "clang-check: no game test program was built in $build/tests/game" >&2
  exit 1
fi
entries=$(ctest --test-dir "$build" -N -R '^game_' | sed -n 's/^ *Test *#[0-9]*: *//p')
for program in $programs; do
  if ! grep -Eq "^$program(\.|\$)" <<<"$entries"; then
    echo "clang-check: CTest has no entry for the game's test program $program" >&2
    exit 1
  fi
done
TMPDIR="$test_tmp" ctest --test-dir "$build" -R '^game_' --no-tests=error --output-on-failure --timeout 1500 \
  -j "${JOBS:-$(nproc)}"
echo "clang-check: the game's tests pass ($(wc -l <<<"$entries") entries of $(wc -w <<<"$programs") programs)"

# The same digests from the GCC build: its zeda tests, built in ./test.sh's tree.
if [ ! -f "$gcc_build/CMakeCache.txt" ]; then
  cmake -S . -B "$gcc_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHARVORA_SANITIZE=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
fi
cmake --build "$gcc_build" --target test_game_zeda "$@"
digests() {
  local program=$1 folder=$2
  mkdir -p "$folder"
  HARVORA_HEADLESS=1 HARVORA_DIGEST_DIR="$folder" LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    TMPDIR="$test_tmp" "$program" --gtest_brief=1 --gtest_filter='ScriptedDay.TheDigestMatchesItsGolden:ScriptedDayWalkers.TheDigestMatchesItsGolden'
}
digests "$build/tests/game/zeda/test_game_zeda" "$test_tmp/clang"
digests "$gcc_build/tests/game/zeda/test_game_zeda" "$test_tmp/gcc"
for digest in scripted_day.txt scripted_day_walkers.txt; do
  if ! cmp -s "$test_tmp/clang/$digest" "$test_tmp/gcc/$digest"; then
    echo "clang-check: the digest $digest differs between clang and GCC:" >&2
    diff "$test_tmp/gcc/$digest" "$test_tmp/clang/$digest" >&2 || true
    exit 1
  fi
done
echo "clang-check: the farm-day and walkers digests are the same under clang and GCC"
