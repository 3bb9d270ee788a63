#!/usr/bin/env bash
# Installs the Debian packages that OBRAVIK needs to build, test and run.
# Runs apt-get through sudo when not root; does nothing when all are present.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config libpng-dev libsdl2-dev libsixel-dev libchafa-dev libglib2.0-dev
      libgtest-dev libbenchmark-dev console-setup-linux
      libgif-dev libcairo2-dev fonts-dejavu-core libeigen3-dev pybind11-dev python3-dev python3-numpy
      gettext)  # msgfmt checks the message catalogues po/*.po
# --web: the web page (emscripten; node runs its tests); --fuzz: the fuzz
# targets (clang with libFuzzer and the sanitizer run-times, llvm-symbolizer
# for readable reports); --tests: the test tools, the web page's and the fuzz
# targets' among them (the page is driven in Chromium); --bench: what the
# benchmarks compare with.
web=(emscripten nodejs python3)
fuzz=(clang libclang-rt-14-dev llvm-14)
case "${1:-}" in
  --web) pkgs+=("${web[@]}") ;;
  --fuzz) pkgs+=("${fuzz[@]}") ;;
  --tests) pkgs+=(python3-pytest python3-matplotlib python3-nbclient python3-nbformat python3-ipykernel xvfb xauth xdotool imagemagick tmux x11-utils dpkg-dev file lintian librsvg2-bin poppler-utils
                  python3-mpmath "${web[@]}" chromium chromium-driver eslint "${fuzz[@]}") ;;
  --bench) pkgs+=(python3-matplotlib python3-numpy) ;;  # bench/matplotlib_contour.py and the numpy peers, the scripts bench/compare_processes.py and compare_numpy.py measure against
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
