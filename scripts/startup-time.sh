#!/bin/sh
# Time from the program's process start to its first presented frame (or another milestone),
# over several runs: each run starts the program with HARVORA_STARTUP_TIMES set, waits for the
# milestone in the file the program writes, and ends it with SIGTERM. Prints every run's
# milestones, then the median, lowest and highest time to the milestone (wall and processor
# time) with the load average.
#
#   scripts/startup-time.sh [-n runs] [-m milestone] program [arguments...]
#
# The milestone is first_present by default; main_menu is the game's main menu taking the top
# after the logos and the loading screen, without a click (its file lists every milestone
# before it). Run it from the game folder so the program finds its content, headless or on a
# display:
#   (cd build/release/game && HARVORA_HEADLESS=1 ../../../scripts/startup-time.sh ./harvora)
#   (cd build/release/game && DISPLAY=:1 ../../../scripts/startup-time.sh ./harvora)
#   (cd build/release/game && DISPLAY=:1 ../../../scripts/startup-time.sh -n 3 -m main_menu ./harvora)
set -eu
runs=7
milestone=first_present
usage="usage: $0 [-n runs] [-m milestone] program [arguments...]"
while getopts n:m: option; do
    case $option in
        n) runs=$OPTARG ;;
        m) milestone=$OPTARG ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
# The first frame comes within 20 s; a later milestone may take up to a minute.
limit=400
[ "$milestone" = first_present ] || limit=1200

work=$(mktemp -d "${TMPDIR:-/tmp}/startup-time.XXXXXX")
pid=""
trap '[ -n "$pid" ] && kill -TERM $pid 2>/dev/null; rm -rf "$work"' EXIT
firsts="$work/first_present"
: >"$firsts"
i=0
while [ $i -lt "$runs" ]; do
    i=$((i + 1))
    times="$work/run$i.txt"
    HARVORA_STARTUP_TIMES="$times" "$@" >/dev/null 2>&1 &
    pid=$!
    waited=0
    while ! grep -qs "^$milestone " "$times" && [ $waited -lt $limit ] && kill -0 $pid 2>/dev/null; do
        sleep 0.05
        waited=$((waited + 1))
    done
    kill -TERM $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    pid=""
    if ! grep -qs "^$milestone " "$times"; then
        echo "run $i: no $milestone within $((limit / 20)) s" >&2
        exit 1
    fi
    echo "run $i: $(awk '{ printf "%s%s %s ms (cpu %s)", sep, $1, $2, $3; sep = ", " }' "$times")"
    awk -v m="$milestone" '$1 == m { print $2, $3 }' "$times" >>"$firsts"
    # The next run must not find this one still holding the single-instance lock.
    sleep 0.2
done
load=$(cut -d' ' -f1-3 /proc/loadavg)
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%s %s %s", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
set -- $(cut -d' ' -f1 "$firsts" | median) $(cut -d' ' -f2 "$firsts" | median)
echo "$milestone after $1 ms (median of $runs runs; $2 to $3 ms), processor time $4 ms median ($5 to $6 ms); load average $load"
