#!/usr/bin/env bash
# Builds OBRAVIK's web page (Debian's emscripten) into a directory of static
# files and serves it on http://127.0.0.1:PORT (8000 unless told), the big
# files gzipped (the build writes them precompressed); says what a browser
# transfers.  Installs what it needs with apt-get, through sudo when you
# are not root.
#
#   scripts/web.sh [--port N]     build and serve until interrupted
#   scripts/web.sh --build        only build; the last line is the site directory
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,10s/^# \{0,1\}//p' "$0"; }
port=8000
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }; port="$2"; shift 2 ;;
    --port=*) port="${1#*=}"; shift ;;
    --build) build_only=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see scripts/web.sh --help)" >&2; exit 2 ;;
  esac
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: bad port \"$port\" (1 to 65535)" >&2
  exit 2
fi

scripts/deps.sh --web >&2
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake --preset web >&2
cmake --build --preset web -j"$jobs" --target obravik >&2
site="$(pwd)/build/web/site"
if [ "$build_only" -eq 1 ]; then
  echo "$site"
  exit 0
fi
# What a browser fetches: every file of the site, the big ones gzipped (the
# build writes NAME.gz beside them; static hosts with precompressed files
# serve those, and so does this server).
raw=0 sent=0
for f in "$site"/*; do
  case "$f" in *.gz) continue ;; esac
  n=$(stat -c %s "$f")
  raw=$((raw + n))
  if [ -f "$f.gz" ]; then sent=$((sent + $(stat -c %s "$f.gz"))); else sent=$((sent + n)); fi
done
echo "OBRAVIK: the page is $((raw / 1024)) KiB, $((sent / 1024)) KiB to transfer compressed" >&2
echo "OBRAVIK: http://127.0.0.1:$port/ (Ctrl+C stops the server)" >&2
exec python3 scripts/serve_site.py "$site" "$port"
