#!/usr/bin/env bash
# Instructions per call of a sprite blit, a smooth stretch, an XML document, a text line and a
# windowed present, ours beside each one's reference, counted by callgrind. Unlike times these
# do not change with the machine's load, so each count is a regression signal for its own side.
# They are no speed comparison between the sides: the two sides' loops differ (ours run 256-bit
# AVX2 instructions where the references' builds run 128-bit ones, one instruction doing twice
# the work; the presents copy the frame a different number of times), so a side with fewer
# instructions is not for that faster, and no ratio is printed. Times come from the benchmark
# programs, taken in turns. Each operation runs twice under callgrind, with
# $FEW and $MANY calls ($TEXT_MANY for the text line); the difference of the two totals
# divided by the difference of the calls is the cost of one call, without the set-up. The
# present needs an X display: the script starts Xvfb of its own (without it the present is
# left out, and says so).
#
#   scripts/instruction-counts.sh [build folder, default build/release]
#
# Needs a Release build with the program bench/instructions/instruction_ops, and valgrind.
set -uo pipefail
build="${1:-build/release}"
program="$build/bench/instructions/instruction_ops"
FEW=${FEW:-3}
MANY=${MANY:-13}
if [ ! -x "$program" ]; then
  echo "no $program: build it first (cmake --build $build --target instruction_ops)" >&2
  exit 1
fi
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of the script's own for the present.
display=""
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -s 0 4>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] && display=":$(head -n1 "$work/display")"
fi

# Total instructions of one run of `operation` with `calls` calls.
count() {
  local operation=$1 calls=$2 out="$work/$1.$2.out"
  if ! DISPLAY="$display" HARVORA_HEADLESS= valgrind --tool=callgrind --callgrind-out-file="$out" \
      "$program" "$operation" "$calls" >/dev/null 2>"$work/$1.$2.log"; then
    echo "exit code $? of $operation with $calls calls" >>"$work/$1.$2.log"
    return 1
  fi
  sed -n 's/^summary: *//p; s/^totals: *//p' "$out" | head -n1 | awk '{print $1}'
}

# The text line's set-up (the system font's glyph strip) varies by some hundred thousand
# instructions from one run to the next, as much as ten lines cost: it is counted over
# $TEXT_MANY calls instead.
TEXT_MANY=${TEXT_MANY:-103}
calls_for() {
  case $1 in
    text_line*) echo "$TEXT_MANY" ;;
    *) echo "$MANY" ;;
  esac
}

per_call() {
  local operation=$1 few many calls
  calls=$(calls_for "$operation")
  few=$(count "$operation" "$FEW") && many=$(count "$operation" "$calls") || return 1
  # A set-up that costs more in one run than the calls add (the X server's replies) gives no
  # figure.
  if [ "$many" -le "$few" ]; then
    echo "$operation: the set-up varied more than $((calls - FEW)) calls cost ($few, then $many)" >>"$work/$operation.$FEW.log"
    return 1
  fi
  echo $(((many - few) / (calls - FEW)))
}

printf '%-16s %16s %16s\n' "operation" "ours" "reference"
status=0
for operation in sprite_blit smooth_stretch xml text_line present; do
  if [ "$operation" = present ] && [ -z "$display" ]; then
    echo "present          (left out: no Xvfb could be started)"
    continue
  fi
  if ours=$(per_call "$operation") && theirs=$(per_call "${operation}_reference"); then
    printf '%-16s %16s %16s\n' "$operation" "$ours" "$theirs"
  else
    status=1
    echo "$operation: a run failed; its last messages:"
    tail -q -n 2 "$work"/"$operation"*.log | sed 's/^/    /'
  fi
done
echo "(instructions per call, each side a regression signal of its own: the sides' loops differ, so"
echo " the counts are not compared as speeds)"
exit "$status"
