#!/usr/bin/env bash
# Sets everything up and runs every test: installs missing packages, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors), runs the test programs
# and replays the fuzz corpora. The benchmarks are built and run by scripts/release-tests.sh.
# Arguments go to ctest, e.g. ./test.sh -R framework_media; GTEST_FILTER picks cases.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=${HARVORA_TEST_BUILD_DIR:-build/debug}
jobs=$(nproc)

# Line tables only (-g1): enough for the sanitizers' stack traces, and a seventh less to
# compile than full debug information. Configure a tree of your own for a debugger.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHARVORA_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
# Benchmarks are programs only in optimised builds: the Release tests (scripts/release-tests.sh,
# which CI runs after this) build them and run each once. Their sources compile here only when
# asked: cmake --build build/debug --target harvora_bench_compile.
cmake --build "$build" -j "$jobs"

xvfb_pid=""
# Temporary files of the tests, including those of death-test children that end without
# cleaning up, go into one folder that goes away after the run.
test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/harvora-tests.XXXXXX")
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$test_tmp"
}
trap cleanup EXIT

# The window smoke test runs on a virtual display of its own, never on the developer's
# screen; without Xvfb it is skipped.
unset HARVORA_SMOKE_DISPLAY
if command -v Xvfb >/dev/null; then
  for n in $(seq 90 140); do
    { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
    # No screen saver: nobody gives this display input, and the game stops before a saver
    # would start.
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -s 0 >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    # Another run may have taken the number in the meantime: its socket is no display of ours
    # (ours has ended), and it goes away when that run ends.
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      export HARVORA_SMOKE_DISPLAY=":$n"
      break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
fi

# A report names the error's whole stack, and the stacks where the memory was allocated and
# freed to 8 calls deep (the default records 30 at every allocation, which costs the suite a
# tenth of its time). Set ASAN_OPTIONS yourself for deeper ones.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:malloc_context_size=8}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}"

# Each test program is one CTest entry; a failing one prints its failing cases, and every
# case's result is in $build/test-results/<program>.xml.
rm -rf "$build/test-results"
# The tests write only below the run's temporary folder (each entry's per-user folders are
# made there, tests/support/own_home.sh). They run with an empty home of their own in it, the
# per-user folder variables unset so that their defaults lie in that home too: whatever is
# found there afterwards was written by a test that left its folders to the defaults, and
# fails the run.
test_home="$test_tmp/home"
mkdir "$test_home"
status=0
# Entries without a timeout of their own (scripts) get ten minutes.
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$test_home" TMPDIR="$test_tmp" \
  ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs" "$@" || status=$?
if [ -n "$(ls -A "$test_home")" ]; then
  echo "test.sh: tests wrote into the home folder instead of their own folders under TMPDIR:" >&2
  (cd "$test_home" && find . -mindepth 1 | sort | head -40) >&2
  status=1
fi
exit "$status"
