#!/usr/bin/env bash
# Runs every benchmark program of a Release build and prints the ratio lines each prints at
# its end (above 1: ours is faster than its reference), with the notes beside them.
#   scripts/bench-ratios.sh [build folder, default build/release] [benchmark arguments...]
set -euo pipefail
build="${1:-build/release}"
shift || true
export HARVORA_HEADLESS=1
found=0
for program in "$build"/bench/*/bench_*; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" --benchmark_color=false "$@" 2>/dev/null | sed -n 's/^ratio //p' || echo "($(basename "$program") failed)"
done
if [ "$found" = 0 ]; then
  echo "no benchmark programs under $build/bench: build them first (see README.md)" >&2
  exit 1
fi
