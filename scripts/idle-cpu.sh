#!/usr/bin/env bash
# The share of one core that the Release program takes at rest, from a fresh profile each run:
# the main menu (with the name box of a first start over it) and a running farm day, each
# headless and in a window under an X server of the script's own (Xvfb). The program runs
# pinned to one core; its processor time (user + system, from /proc) is read over the stretch,
# so a busy machine changes the figures less than wall time would, and the load average is
# printed beside each.
#
#   scripts/idle-cpu.sh [-n runs] [-t seconds] [-w settle_s] [-c core] [-k folder] [scene...]
#
# Scenes: menu-headless, menu-window, farm-window, farm-headless (default: all four, in that
# order). The menu is measured once the program has shown its first frame and `settle` seconds
# have passed (the logos and the loading screen come first). The farm day is reached in the
# window by playing the first start as a player does (scripts/x11_input.py: a name, the
# adventure, the farmer, a camomile bought, the day started, the first hints answered) and is
# recorded as a demo (-record); farm-headless plays that demo back headless (-play) and measures
# the same stretch of it, so it needs farm-window of the same call before it.
#
# Needs the Release program (./run.sh builds build/release), Xvfb and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=3
seconds=30
settle=30
core=7
keep=""
while getopts n:t:w:c:k: option; do
  case $option in
    n) runs=$OPTARG ;;
    t) seconds=$OPTARG ;;
    w) settle=$OPTARG ;;
    c) core=$OPTARG ;;
    k) keep=$OPTARG ;;
    *) echo "usage: $0 [-n runs] [-t seconds] [-w settle_s] [-c core] [-k folder] [scene...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(menu-headless menu-window farm-window farm-headless)

game=$root/build/release/game
[ -x "$game/harvora" ] || { echo "no $game/harvora: build it first (./run.sh builds it)" >&2; exit 1; }
input=$root/scripts/x11_input.py

work=$(mktemp -d "${TMPDIR:-/tmp}/idle-cpu.XXXXXX")
pid=""
xvfb_pid=""
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of the script's own, 1024 x 768 at 24 bits.
start_xvfb() {
  [ -n "$xvfb_pid" ] && return 0
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
  # No screen saver: the game stops before one would start.
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -s 0 4>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts the program from a fresh profile (its settings, data and lock in a folder of the run's
# own), pinned to the core; the rest of the arguments go to the program.
start_program() {
  local home=$work/home.$1 mode=$2
  shift 2
  rm -rf "$home"
  mkdir -p "$home"
  local -a environment=(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
                        XDG_RUNTIME_DIR="$home" HARVORA_STARTUP_TIMES="$home/startup.txt")
  if [ "$mode" = headless ]; then
    environment+=(HARVORA_HEADLESS=1)
  else
    environment+=(HARVORA_HEADLESS= DISPLAY="$DISPLAY")
  fi
  (cd "$game" && exec env "${environment[@]}" taskset -c "$core" ./harvora "$@" >"$home/output.txt" 2>&1) &
  pid=$!
  started=$(date +%s.%N)
  # Up to a minute for the first frame.
  for _ in $(seq 600); do
    [ -s "$home/startup.txt" ] && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its first frame:" >&2; cat "$home/output.txt" >&2; exit 1; }
    sleep 0.1
  done
  echo "no first frame within a minute" >&2
  exit 1
}

stop_program() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# The program's processor time in clock ticks.
ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }

# Prints the share over `seconds` from now, with the load average at the end.
measure() {
  local name=$1 before after
  kill -0 "$pid" 2>/dev/null || { echo "$name: the program ended before the measurement" >&2; exit 1; }
  before=$(ticks)
  sleep "$seconds"
  kill -0 "$pid" 2>/dev/null || { echo "$name: the program ended during the measurement" >&2; exit 1; }
  after=$(ticks)
  awk -v n="$name" -v a="$after" -v b="$before" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
      -v c="$core" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
      'BEGIN { printf "%-14s %5.1f %% of core %s over %s s (load average %s)\n", n, 100 * (a - b) / hz / s, c, s, load }'
}

# The program's window on the screen: "x y" of its top left corner.
window_origin() {
  local rect
  for _ in $(seq 100); do
    if rect=$(python3 "$input" window Harvora); then
      set -- $rect
      echo "$1 $2"
      return 0
    fi
    sleep 0.1
  done
  echo "the program's window did not show" >&2
  exit 1
}

# Clicks at (x, y) of the window, then waits.
ox=0
oy=0
at() { python3 "$input" click $((ox + $1)) $((oy + $2)); sleep "$3"; }
# Clicks the middle of the area's pixels of a colour (window coordinates), at `fraction` of its
# height from the top plus `below` pixels (default 0); false when there are none.
click_colour() {
  local r=$1 g=$2 b=$3 x0=$4 y0=$5 x1=$6 y1=$7 fraction=$8 below=${9:-0} box
  box=$(python3 "$input" find "$r" "$g" "$b" $((ox + x0)) $((oy + y0)) $((ox + x1)) $((oy + y1))) || return 1
  set -- $box
  python3 "$input" click $((($1 + $3) / 2)) $(($2 + ($4 - $2) * fraction / 100 + below))
}
# Clicks where the tail of a hint's balloon points (the flower to gather, the bed of the plant to
# water); false when no balloon is seen.
click_tail() {
  local point
  point=$(python3 "$input" tail 255 253 245 $((ox + 0)) $((oy + 66)) $((ox + 800)) $((oy + 600))) || return 1
  set -- $point
  python3 "$input" click "$1" "$2"
}
# Clicks the place a hint lights up on the farm turned grey; false when none is lit.
click_spot() {
  local middle
  middle=$(python3 "$input" spot $((ox + 0)) $((oy + 66)) $((ox + 800)) $((oy + 600))) || return 1
  set -- $middle
  python3 "$input" click "$1" "$2"
}
# The farm shop's "Start the day" button shows (its face's colour where it stands).
in_farm_shop() { python3 "$input" find 235 219 184 $((ox + 612)) $((oy + 502)) $((ox + 778)) $((oy + 538)) >/dev/null; }
# The farm runs: the shop is gone, and nothing is turned grey with a place lit.
farm_running() { ! in_farm_shop && ! python3 "$input" spot $((ox + 0)) $((oy + 66)) $((ox + 800)) $((oy + 600)) >/dev/null; }

# From the first start's name box to a running farm day, as a player plays it.
play_to_farm_day() {
  python3 "$input" type bench
  python3 "$input" key Return
  sleep 3
  at 400 217 4      # the main menu: Adventure
  at 400 549 4      # the comics: Continue
  at 183 456 4      # the map: Meadowbrook
  at 301 255 2      # the town's hint: Got it
  at 165 376 2      # the farmer
  at 400 336 3      # the farmer, shown large: talk
  for _ in 1 2 3 4 5; do at 585 336 1.5; done
  at 471 412 3      # the answer: Gladly!
  at 663 489 4      # To the farm
  # The farm shop: Buy under the empty ridge; the camomile in the balloon that opens above it
  # (the balloon's brown above the ridges' tops, the plant's picture 55 pixels below its top).
  click_colour 235 219 184 240 230 580 262 50 || { echo "the farm shop's Buy button was not found" >&2; return 1; }
  sleep 2
  click_colour 122 74 37 150 60 650 175 0 55 || { echo "the camomile's balloon did not open" >&2; return 1; }
  sleep 2
  at 522 455 2      # the shop's hint: Got it
  at 670 509 7      # Start the day
  in_farm_shop && { echo "the day did not start (the camomile was not bought?)" >&2; return 1; }
  # The day's first hints turn the farm grey and light up their places: a snail (answered by
  # the button of its balloon), a flower and a thirsty plant (answered by a click where their
  # balloon's tail points). The farm counts as running once nothing is grey twice in a row, 3 s
  # apart.
  local calm=0
  for _ in $(seq 40); do
    if farm_running; then
      calm=$((calm + 1))
      [ "$calm" -ge 2 ] && return 0
      sleep 3
      continue
    fi
    calm=0
    # The balloon's button ("Got it", 52 pixels below the top of its white box); then, if
    # still grey, where its tail points, or else the lit place.
    click_colour 255 253 245 0 66 800 600 0 52 || true
    sleep 2
    farm_running || click_tail || click_spot || true
    sleep 2
  done
  echo "the farm day did not start running" >&2
  return 1
}

declare -A farm_reached=()
for scene in "${scenes[@]}"; do
  for run in $(seq "$runs"); do
    case $scene in
      menu-headless)
        start_program "$scene.$run" headless
        sleep "$settle"
        measure "$scene" ;;
      menu-window)
        start_xvfb
        start_program "$scene.$run" window
        sleep "$settle"
        measure "$scene" ;;
      farm-window)
        start_xvfb
        start_program "$scene.$run" window -record "-demofile=$work/farm.$run.dmo"
        sleep "$settle"
        set -- $(window_origin)
        ox=$1
        oy=$2
        if ! play_to_farm_day; then
          python3 "$input" shot "$work/failed.png"
          cp "$work/failed.png" "${TMPDIR:-/tmp}/idle-cpu-farm-failed.png"
          echo "(the screen then: ${TMPDIR:-/tmp}/idle-cpu-farm-failed.png)" >&2
          exit 1
        fi
        farm_reached[$run]=$(awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { printf "%.1f", n - s }')
        measure "$scene"
        # The demo ends with the close, a little after the stretch measured.
        sleep 5
        stop_program
        if [ -n "$keep" ]; then
          mkdir -p "$keep"
          cp "$work/farm.$run.dmo" "$keep/"
          echo "${farm_reached[$run]}" >"$keep/farm.$run.at"
        fi ;;
      farm-headless)
        [ -n "${farm_reached[$run]:-}" ] && [ -s "$work/farm.$run.dmo" ] ||
          { echo "farm-headless plays the demo of farm-window: run that first" >&2; exit 1; }
        start_program "$scene.$run" headless -play "-demofile=$work/farm.$run.dmo"
        # The playback reaches the farm as the recording did, counted from the start.
        sleep "$(awk -v r="${farm_reached[$run]}" -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { w = r - (n - s); print (w > 0 ? w : 0) }')"
        measure "$scene" ;;
      *) echo "unknown scene $scene" >&2; exit 2 ;;
    esac
    [ -n "$pid" ] && stop_program
  done
done
