#!/usr/bin/env bash
# Runs every benchmark program of a Release build and prints the ratio lines each prints at
# its end (above 1: ours is faster than its reference), with the notes beside them. A
# program that prints no ratio, or that is not a benchmark program at all (a helper that
# another benchmark starts), is named with the reason, and a failing one with its exit code
# and the last lines it wrote to standard error.
#   scripts/bench-ratios.sh [build folder, default build/release] [benchmark arguments...]
set -uo pipefail
build="${1:-build/release}"
shift || true
export HARVORA_HEADLESS=1
found=0
failed=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for program in "$build"/bench/*/bench_*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  found=1
  name=$(basename "$program")
  echo "== $name"
  # Google Benchmark programs list their cases and end well; a helper refuses the flag.
  if ! "$program" --benchmark_list_tests=true >/dev/null 2>&1; then
    echo "(no ratios: $name is not a benchmark program but a helper another benchmark starts)"
    continue
  fi
  output=$("$program" --benchmark_color=false "$@" 2>"$errors")
  status=$?
  ratios=$(printf '%s\n' "$output" | sed -n 's/^ratio //p')
  [ -n "$ratios" ] && printf '%s\n' "$ratios"
  if [ "$status" != 0 ]; then
    failed=1
    echo "($name failed with exit code $status; its last messages:)"
    tail -n 5 "$errors" | sed 's/^/    /'
  elif [ -z "$ratios" ]; then
    echo "(no ratios: none of the benchmarks $name ran has a reference beside it)"
  fi
done
if [ "$found" = 0 ]; then
  echo "no benchmark programs under $build/bench: build them first (see docs/performance.md)" >&2
  exit 1
fi
exit "$failed"
