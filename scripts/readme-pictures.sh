#!/usr/bin/env bash
# Makes the pictures of README with the scripted snapshot mode: the title
# screen, the main menu and the result screens for P = 0.6 and P = 0.1; and
# the batch pictures: a figure of four regions and four frames of a sweep.
# Usage: scripts/readme-pictures.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/obravik" --host headless --snapshot "$tmp" \
    --keys 'Enter S Enter Esc S Ctrl+Bksp "0.1" Enter Esc Esc T' >/dev/null
mkdir -p docs
"$build/obravik-snapshot-png" "$tmp/000.txt" docs/title.png
"$build/obravik-snapshot-png" "$tmp/001.txt" docs/menu.png
"$build/obravik-snapshot-png" "$tmp/002.txt" docs/entry.png
# The result screens are the graphics snapshots, in order.
pngs=("$tmp"/*.png)
cp "${pngs[0]}" docs/result-0.6.png
cp "${pngs[1]}" docs/result-0.1.png
# A figure, and frames of the sweep 0.05:0.6:56 (P = 0.1, 0.12, 0.25, 0.55)
# side by side at half size.
"$build/obravik" --figure 0.125,0.25,0.5,1 --png docs/figure.png --dpi 110
"$build/obravik" --figure 0.5 --mark -1 -5 -9 -11 -2+6i -2-6i -5+7i -5-7i -1+9i -1-9i --h 0.2 \
  --reference euler --png docs/figure-marks.png --dpi 110
"$build/obravik" --plot 0.1,0.12,0.25,0.55 --png "$tmp/frame.png"
montage "$tmp"/frame-00[1-4].png -tile 2x2 -geometry 320x175+2+2 -background '#808080' docs/sweep-frames.png
echo "pictures in docs/"
