#!/usr/bin/env bash
# Builds the unit tests as a user or packager builds the program (Release, no sanitizers) and
# runs them through CTest, so that what only an optimiser changes (an operation removed as
# unused, a frame inlined away, an aliasing mistake) fails here. Uses build/release-all (not the
# pixel script's folder, whose settings differ); the fuzz targets are not built. The benchmark
# programs are, and each runs once as a smoke entry (bench_smoke.<program>: every benchmark at
# the shortest time), which fails when one crashes or ends non-zero, never on a time.
# Warnings are errors, as in ./test.sh's build: the optimiser's own warnings (-Wrestrict and
# the like at -O3) show here only.
#
#   scripts/release-tests.sh                      # every test program, on every core
#   JOBS=2 scripts/release-tests.sh -R foundation # arguments go to ctest
#   OPTIMISE=-O2 scripts/release-tests.sh         # another level than Release's own -O3
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=${HARVORA_RELEASE_TEST_BUILD_DIR:-build/release-all}
jobs=${JOBS:-$(nproc)}
optimise=${OPTIMISE:--O3}
# The tests' own code (not the libraries they test, which keep $optimise) at -O2: each test unit
# compiles a quarter to a third faster than at -O3, and is still optimised.
test_optimise=${TEST_OPTIMISE:--O2}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$optimise -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="$optimise -DNDEBUG" -DHARVORA_SANITIZE=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DHARVORA_BUILD_TESTS=ON -DHARVORA_BUILD_BENCH=ON -DHARVORA_BUILD_FUZZ=OFF -DHARVORA_BUILD_CONTENT=ON -DHARVORA_TEST_OPTIMISE="$test_optimise" >/dev/null
cmake --build "$build" -j "$jobs"

# Temporary files of the tests, death-test children's among them, go away after the run.
test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/harvora-release-tests.XXXXXX")
trap 'rm -rf "$test_tmp"' EXIT
rm -rf "$build/test-results"
TMPDIR="$test_tmp" ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs" "$@"
echo "release-tests: every test passes at $optimise"
