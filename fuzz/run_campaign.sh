#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) with libFuzzer, several at once, then merges what
# each found into its seed corpus fuzz/corpus/<target> (-merge=1 keeps only the inputs that
# reach new code), so the corpus replay of ./test.sh grows with each campaign.
#
#   fuzz/run_campaign.sh [-t seconds] [-r runs] [-j cores] [-w workers] [-T seconds] [-b build-dir] [target...]
#
#   -t  time per target in seconds (default 300)
#   -r  also stop a target after this many executions (default: time only); with -w, each
#       worker stops after its share
#   -j  targets fuzzed at once (default: every core)
#   -w  libFuzzer workers side by side on each target, one core each (default 1); the
#       figures printed add up their runs
#   -T  seconds one input may take before it counts as a finding (default 25); raise it when
#       the fuzzers share the machine at a low priority, where a starved input is not slow
#   -b  the libFuzzer build (default build/fuzz); configured and built when missing:
#         CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#           -DHARVORA_SANITIZE=ON -DHARVORA_LIBFUZZER=ON -DHARVORA_BUILD_TESTS=OFF -DHARVORA_BUILD_BENCH=OFF
#
# Findings and logs go to <build-dir>/campaign/; a crashing input is kept there as
# crash-<target>-*, the campaign goes on with the other targets and ends with exit code 1.
#
# Targets whose costs grow with the size of their input (deep and wide documents, long
# records, long header lines) are fed inputs of up to 64 KiB; the others keep libFuzzer's
# own limit (the largest seed, at least 4 KiB).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=300
runs=0
large_inputs=" xml_parser config_file skin_file property_xml demo_file object_stream http_response xml_value_map "
jobs=$(nproc)
workers=1
timeout=25
build=build/fuzz
while getopts "t:r:j:w:T:b:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    w) workers=$OPTARG ;;
    T) timeout=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,26p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in fuzz/*/CMakeLists.txt; do targets+=("$(basename "$(dirname "$folder")")"); done
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARVORA_SANITIZE=ON \
    -DHARVORA_LIBFUZZER=ON -DHARVORA_BUILD_TESTS=OFF -DHARVORA_BUILD_BENCH=OFF >/dev/null
fi
if ! grep -q '^HARVORA_LIBFUZZER:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "run_campaign: $build is not a libFuzzer build (HARVORA_LIBFUZZER=ON)" >&2
  exit 2
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Absolute, so that a crash inside a target that works in a folder of its own (pak_archive)
# still leaves its input here.
campaign=$(cd "$build" && pwd)/campaign
mkdir -p "$campaign"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}"
export HARVORA_HEADLESS=1

# Fuzzes one target into $campaign/<target>.new, then merges the findings into its corpus.
fuzz_one() {
  local target=$1 binary found log corpus
  binary=$(realpath "$(find "$build/fuzz" -name "fuzz_$target" -type f -perm -u+x | head -n1)")
  found=$campaign/$target.new
  log=$campaign/$target.log
  corpus=$PWD/fuzz/corpus/$target
  mkdir -p "$found" "$corpus"
  local status=0
  local sizes=()
  [[ $large_inputs == *" $target "* ]] && sizes=(-max_len=65536)
  local limit=-1
  [ "$runs" -gt 0 ] && limit=$(( (runs + workers - 1) / workers ))
  local options=(-max_total_time="$seconds" -runs="$limit" "${sizes[@]}" -timeout="$timeout" -print_final_stats=1
    -artifact_prefix="$campaign/crash-$target-")
  if [ "$workers" -gt 1 ]; then
    # libFuzzer writes each worker's log as fuzz-<n>.log in the folder it runs in.
    local logs=$campaign/$target.workers
    rm -rf "$logs" && mkdir -p "$logs"
    (cd "$logs" && "$binary" "$found" "$corpus" "${options[@]}" -jobs="$workers" -workers="$workers") >"$log" 2>&1 || status=$?
    grep -q -E '^==[0-9]+==ERROR|^SUMMARY: ' "$logs"/fuzz-*.log && status=1
  else
    "$binary" "$found" "$corpus" "${options[@]}" >"$log" 2>&1 || status=$?
  fi
  "$binary" -merge=1 "${sizes[@]}" "$corpus" "$found" >"$campaign/$target.merge.log" 2>&1 || true
  rm -rf "$found"
  local executed per_second
  local stats=("$log")
  [ "$workers" -gt 1 ] && stats=("$campaign/$target.workers"/fuzz-*.log)
  executed=$(awk '/^stat::number_of_executed_units:/ { sum += $2 } END { print sum + 0 }' "${stats[@]}")
  per_second=$(awk '/^stat::average_exec_per_sec:/ { sum += $2 } END { print sum + 0 }' "${stats[@]}")
  printf '%-20s %12s runs %8s/s  corpus %5s files  %s\n' "$target" "${executed:-?}" "${per_second:-?}" \
    "$(find "$corpus" -type f | wc -l)" "$([ $status -eq 0 ] && echo clean || echo "FAILED (see $log)")"
  return $status
}
export -f fuzz_one
export build campaign seconds runs workers timeout large_inputs

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$@"' _ {} && exit 0
echo "run_campaign: a target failed; its input is in $campaign/crash-*" >&2
exit 1
