#!/bin/sh
# The window host beside the least SDL2 window of the same size, under Xvfb:
# key to frame (from the key's event to the frame that shows it, median and
# 90th percentile of 40 keys) and the processor time of the blinking P form
# (percent of one processor over 10 s).  ROUNDS (default 3) alternating runs
# of each; at the end, the medians of the ratios program / least window of
# the runs side by side (a busy machine moves both alike).
#
#   [ROUNDS=3] bench/window/window_bench.sh BUILD_DIR [WIDTHxHEIGHT ...]
#
# BUILD_DIR holds obravik and bench/obravik-least-window (a release build).
# SDL_RENDER_DRIVER is passed on (software unless set).  Run it pinned, as
# the other benchmarks: taskset -c 2-14 bench/window/window_bench.sh build/release
set -eu
build=$(cd "$1" && pwd); shift
[ $# -gt 0 ] || set -- 1280x960
if [ -z "${WINDOW_BENCH_INSIDE:-}" ]; then
    export WINDOW_BENCH_INSIDE=1
    exec xvfb-run -a -s '-screen 0 2560x1600x24' "$0" "$build" "$@"
fi
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software} SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# latency LOG: median and 90th percentile (ms) of key to its next frame
latency() {
    awk '$1 == "k" { if (!pending) { k = $2; pending = 1 } }
         $1 == "f" && pending { print ($2 - k) / 1000; pending = 0 }' "$1" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) { print "no keys"; exit }
              printf "%.2f ms median, %.2f ms p90 (%d keys)", v[int((NR + 1) / 2)], v[int(NR * 0.9 + 0.5)], NR }'
}

# measure NAME WINDOW_NAME KEYS_BEFORE... -- : starts "$@" after --
run_one() {
    name=$1 size=$2 keyset=$3; shift 3
    w=${size%x*} h=${size#*x}
    OBRAVIK_BENCH_FRAME_LOG="$work/$name.log" "$@" >/dev/null 2>&1 &
    pid=$!
    win=$(timeout 15 xdotool search --sync --pid $pid --onlyvisible 2>/dev/null | head -1 || true)
    [ -n "$win" ] || win=$(timeout 15 xdotool search --sync --name "$4" | head -1)
    xdotool windowsize "$win" "$w" "$h"
    sleep 1
    if [ "$keyset" = program ]; then
        xdotool key --window "$win" Return; sleep 0.6
        xdotool key --window "$win" s; sleep 0.8
        xdotool key --window "$win" ctrl+BackSpace; sleep 0.5
    fi
    : > "$work/$name.log"
    i=0
    while [ $i -lt 20 ]; do
        xdotool key --window "$win" 1; sleep 0.15
        xdotool key --window "$win" BackSpace; sleep 0.15
        i=$((i + 1))
    done
    sleep 0.5
    t0=$(ticks $pid); s0=$(date +%s.%N)
    sleep 10
    t1=$(ticks $pid); s1=$(date +%s.%N)
    cpu=$(awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / (e - s) }')
    kill -TERM $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    lat=$(latency "$work/$name.log")
    echo "$size $name: key to frame $lat; blinking ${cpu}% of a processor"
    echo "$size $name ${lat%% ms median*} $cpu" >> "$work/results"
}

# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print 0 }'; }

# ratios SIZE NAME: medians over the rounds of program / NAME, round by round
ratios() {
    pairs=$(awk -v size="$1" -v name="$2" '$1 == size && $2 == "program" { k[++p] = $3; c[p] = $4 }
        $1 == size && $2 == name { kl[++q] = $3; cl[q] = $4 }
        END { for (i = 1; i <= p && i <= q; ++i) if (kl[i] > 0 && cl[i] > 0) print k[i] / kl[i], c[i] / cl[i] }' \
        "$work/results")
    key=$(echo "$pairs" | awk '{ print $1 }' | median)
    cpu=$(echo "$pairs" | awk '{ print $2 }' | median)
    printf '%s program / %s: key to frame %.2fx, blinking %.2fx (medians of %d rounds)\n' "$1" "$2" "$key" "$cpu" \
        "$(echo "$pairs" | grep -c .)"
}

: > "$work/results"
for size in "$@"; do
    r=0
    while [ $r -lt "${ROUNDS:-3}" ]; do
        run_one program "$size" program "$build/obravik" --host sdl
        run_one least-nearest "$size" least "$build/bench/obravik-least-window" "${size%x*}" "${size#*x}" nearest
        run_one least-linear "$size" least "$build/bench/obravik-least-window" "${size%x*}" "${size#*x}" linear
        r=$((r + 1))
    done
done
for size in "$@"; do
    ratios "$size" least-nearest
    ratios "$size" least-linear
done
