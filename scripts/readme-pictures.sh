#!/usr/bin/env bash
# Makes the pictures of README with the scripted snapshot mode: the title
# screen, the main menu and the result screens for P = 0.6 and P = 0.1.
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
echo "pictures in docs/"
