#!/bin/sh
# CPU share of one core that a program takes over a stretch of its run: starts it, lets it
# settle, then reads its user and system time from /proc before and after the stretch.
#
#   scripts/cpu-share.sh [-w settle_s] [-t seconds] program [arguments...]
#
# Prints "cpu share: N.N % of one core over S s (load average L)". The program is ended with
# SIGTERM afterwards. Run it from the game folder so the program finds its content, e.g.
#   (cd build/release/game && HARVORA_HEADLESS=1 ../../../scripts/cpu-share.sh ./harvora)
set -eu
settle=2
seconds=10
while getopts w:t: option; do
    case $option in
        w) settle=$OPTARG ;;
        t) seconds=$OPTARG ;;
        *) echo "usage: $0 [-w settle_s] [-t seconds] program [arguments...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-w settle_s] [-t seconds] program [arguments...]" >&2; exit 2; }

"$@" >/dev/null 2>&1 &
pid=$!
trap 'kill -TERM $pid 2>/dev/null && wait $pid 2>/dev/null || true' EXIT
# utime + stime in clock ticks (fields 14 and 15, counted after the command name).
ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
sleep "$settle"
kill -0 $pid 2>/dev/null || { echo "$1 ended before the measurement" >&2; exit 1; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
load=$(cut -d' ' -f1 /proc/loadavg)
awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" -v load="$load" \
    'BEGIN { printf "cpu share: %.1f %% of one core over %s s (load average %s)\n", 100 * (a - b) / hz / s, s, load }'
