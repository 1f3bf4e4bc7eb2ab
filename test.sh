#!/usr/bin/env bash
# Sets everything up and runs every test: installs missing packages, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs the tests and replays the fuzz corpora.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=${HARVORA_TEST_BUILD_DIR:-build/debug}
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHARVORA_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

# The window smoke test needs a real X display; start a virtual one when there is none.
xvfb_pid=""
# Temporary files of the tests, including those of death-test children that end without
# cleaning up, go into one folder that goes away after the run.
test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/harvora-tests.XXXXXX")
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$test_tmp"
}
trap cleanup EXIT
if [ -n "${DISPLAY:-}" ]; then
  export HARVORA_SMOKE_DISPLAY="$DISPLAY"
elif command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export HARVORA_SMOKE_DISPLAY=":$n"
    break
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}"

TMPDIR="$test_tmp" ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
