#!/usr/bin/env bash
# Builds the display tests optimised (-O2 by default, no sanitizers) and runs those that write
# and read pixels through rows of one width while the surface has another: 16-bit fills at
# every alignment (through every kernel set), lines, colour keys taken from and read back
# through 16- and 32-bit rows; and the blit and fill kernels against their reference rules.
# Aliasing mistakes there are undefined behaviour that only an optimiser turns into wrong
# pixels, which the sanitizer build of ./test.sh does not show. Uses build/release-tests.
#
#   scripts/release-pixel-tests.sh [build arguments, e.g. -j 2]
#   OPTIMISE=-O3 scripts/release-pixel-tests.sh          # the level the shipped program uses
#   GTEST_FILTER='*' scripts/release-pixel-tests.sh      # every display test, optimised
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release-tests
optimise=${OPTIMISE:--O2}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$optimise -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="$optimise -DNDEBUG" -DHARVORA_SANITIZE=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DHARVORA_BUILD_TESTS=ON -DHARVORA_BUILD_BENCH=OFF -DHARVORA_BUILD_FUZZ=OFF -DHARVORA_BUILD_CONTENT=OFF >/dev/null
cmake --build "$build" --target test_framework_display "$@"

export HARVORA_HEADLESS=1 HARVORA_KEEP_FRAMES=1
export GTEST_FILTER=${GTEST_FILTER:-SurfaceFill.*:SurfaceLine.*:SurfaceImage.*:SurfaceStretch*.*:SmoothStretch.*:*/SurfaceFillKernels.*:*/SurfaceBlitKernels.*:*/BlitKernels.*}
"$(find "$build/tests" -name test_framework_display -type f -perm -u+x | head -n1)" --gtest_brief=1
echo "release-pixel-tests: the pixel paths pass at $optimise"
