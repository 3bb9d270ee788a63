#!/bin/sh
# The menu's backdrop in the window at each size, under Xvfb: a screenshot
# per size (menu-WxH.png in OUTDIR) and how even its checker is
# (backdrop_stripes.py: 0% is a perfectly even pattern).
#
#   bench/window/backdrop_look.sh PROGRAM OUTDIR [WIDTHxHEIGHT ...]
set -eu
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); out=$2; shift 2
[ $# -gt 0 ] || set -- 1280x900 1366x768 1920x1080
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BACKDROP_LOOK_INSIDE:-}" ]; then
    export BACKDROP_LOOK_INSIDE=1
    exec xvfb-run -a -s '-screen 0 2560x1600x24' "$0" "$prog" "$out" "$@"
fi
mkdir -p "$out"; cd "$out"
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software} SDL_AUDIODRIVER=dummy
"$prog" --host sdl 2>err.txt &
pid=$!
win=$(timeout 15 xdotool search --sync --name '^OBRAVIK$' | head -1)
sleep 1
xdotool key --window "$win" Return
sleep 0.5
for size in "$@"; do
    xdotool windowsize "$win" "${size%x*}" "${size#*x}"
    sleep 0.8
    import -window "$win" "menu-$size.png"
done
kill -TERM $pid; wait $pid || true
python3 "$here/backdrop_stripes.py" menu-*.png
