#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, checks it with
# lintian and dpkg, unpacks it into a scratch root and runs the program from
# there: the link in bin, a batch task, the window under Xvfb (where it is
# installed) and the message of a missing module.
#   check-package.sh BUILD_DIR CPACK [MAINTAINER]
# Exit status 77 (skipped) where lintian, dpkg-deb or a maintainer is missing.
set -uo pipefail
build=$1
cpack=$2
maintainer=${3:-}

# Under CI (OBRAVIK_CI, set by .ci/run) the package is always checked: what
# would skip the test fails it.
skip() {
  if [ -n "${OBRAVIK_CI:-}" ]; then echo "FAILED (CI): $*"; exit 1; fi
  echo "SKIPPED: $*"; exit 77
}
fail() { echo "FAILED: $*"; status=1; }
for tool in lintian dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh --tests installs it)"
done
[ -n "$maintainer" ] || skip "no maintainer configured (-DOBRAVIK_MAINTAINER or DEBEMAIL)"

status=0
work=$(mktemp -d "$build/package-test.XXXXXX")
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  [ -n "${window:-}" ] && kill "$window" 2>/dev/null
  if [ "$status" -eq 0 ]; then rm -rf "$work"; else echo "(kept $work)"; fi
}
trap cleanup EXIT

# ---------------------------------------------------------------- build
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack could not build the package"
  exit 1
fi
deb=$(ls "$work"/out/obravik_*.deb 2>/dev/null | head -n 1)
[ -f "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no .deb"; exit 1; }
echo "package: $deb"
# The Python module's package, where the tree has the module.
pydeb=$(ls "$work"/out/python3-obravik_*.deb 2>/dev/null | head -n 1)
if ls "$build"/python/obravik/_obravik*.so >/dev/null 2>&1; then
  [ -f "$pydeb" ] || fail "cpack made no python3-obravik package"
fi

# ---------------------------------------------------------------- control fields
dpkg-deb -f "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer is '$(field Maintainer)', not '$maintainer'"
depends=$(field Depends)
expect_dep() { case ", $depends" in *", $1 "* | *", $1," | *", $1") ;; *) fail "Depends lacks $1 (needed by $2)";; esac; }
expect_dep libc6 obravik
expect_dep libpng16-16 obravik
contents=$(dpkg-deb -c "$deb")
for m in "$build"/obravik-*.so; do
  [ -e "$m" ] || continue
  name=$(basename "$m")
  grep -q "/usr/lib/obravik/$name\$" <<<"$contents" || fail "the package lacks $name"
  case $name in
    obravik-sdl.so) expect_dep libsdl2-2.0-0 "$name" ;;
    obravik-sixel.so) expect_dep libsixel1 "$name" ;;
    obravik-chafa.so) expect_dep libchafa0 "$name" ;;
  esac
done
for f in usr/bin/obravik usr/lib/obravik/obravik usr/lib/obravik/OBRAVIK.HLP usr/lib/obravik/EGAVGA.BGI \
         usr/share/man/man1/obravik.1.gz usr/share/man/pl/man1/obravik.1.gz usr/share/applications/obravik.desktop \
         usr/share/icons/hicolor/scalable/apps/obravik.svg usr/share/icons/hicolor/48x48/apps/obravik.png \
         usr/share/doc/obravik/copyright usr/share/doc/obravik/changelog.gz; do
  grep -qE " \./$f( -> [^ ]+)?\$" <<<"$contents" || fail "the package lacks /$f"
done

# ---------------------------------------------------------------- lintian
# lintian complains about running as root; the package is only read.
lintian --fail-on error --display-level '>=warning' "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v "running with root privileges" "$work/lintian.log"
if [ "$lintian_status" -ne 0 ] || grep -q "^[EW]: " "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi
if [ -n "$pydeb" ]; then
  echo "package: $pydeb"
  dpkg-deb -f "$pydeb"
  pycontents=$(dpkg-deb -c "$pydeb")
  for f in usr/lib/python3/dist-packages/obravik/__init__.py usr/lib/python3/dist-packages/obravik/matplotlib.py \
           usr/lib/python3/dist-packages/obravik/EGAVGA.BGI usr/share/doc/python3-obravik/copyright \
           usr/share/doc/python3-obravik/changelog.gz; do
    grep -qE " \./$f\$" <<<"$pycontents" || fail "python3-obravik lacks /$f"
  done
  grep -qE "/usr/lib/python3/dist-packages/obravik/_obravik\.cpython-[0-9]+-[^ ]*\.so\$" <<<"$pycontents" ||
    fail "python3-obravik lacks the native module"
  pydepends=$(dpkg-deb -f "$pydeb" Depends)
  for dep in python3 python3-numpy libcairo2; do
    grep -qE "(^|, )$dep( |,|\$)" <<<"$pydepends" || fail "python3-obravik does not depend on $dep"
  done
  lintian --fail-on error --display-level '>=warning' "$pydeb" >"$work/lintian-python.log" 2>&1
  lintian_status=$?
  grep -v "running with root privileges" "$work/lintian-python.log"
  if [ "$lintian_status" -ne 0 ] || grep -q "^[EW]: " "$work/lintian-python.log"; then
    fail "lintian reports errors or warnings on python3-obravik"
  fi
  # Unpacked, Debian's python3 imports it from there and computes a region.
  dpkg-deb -x "$pydeb" "$work/pyroot"
  got=$(cd "$work" && PYTHONPATH="$work/pyroot/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
    'import obravik; print(obravik.region("0.25").shape, obravik.steps(0.25, [-100]).largest_h, len(obravik.screen(0.3)) > 1000)' 2>&1)
  [ "$got" = "connected 0.04 True" ] || fail "the unpacked Python module says: $got"
fi
# The modules are the program's own: no maintainer script runs ldconfig.
dpkg-deb -e "$deb" "$work/control"
for script in postinst postrm; do
  [ -e "$work/control/$script" ] && fail "the package has a $script ($(tr '\n' ' ' <"$work/control/$script"))"
done

# ---------------------------------------------------------------- the manual page
# Every option that --help lists at the start of a line is a paragraph of its
# own in the manual page of its language (a tag at the indentation of the
# options): obravik.1 for English, obravik.LL.1 for language LL.
if command -v man >/dev/null; then
  for source in "$(dirname "$0")"/obravik.1 "$(dirname "$0")"/obravik.*.1; do
    lang=$(basename "$source" .1); lang=${lang#obravik}; lang=${lang#.}
    page=$(MANWIDTH=100 MAN_KEEP_FORMATTING= man --warnings -E UTF-8 -l "$source" 2>"$work/man.err" | col -b)
    [ -s "$work/man.err" ] && fail "man reports on $(basename "$source"): $(cat "$work/man.err")"
    for option in $("$build/obravik" --lang "${lang:-en}" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p' | sort -u); do
      grep -qE "^ {7}$option( |,|$)" <<<"$page" || fail "$(basename "$source") has no paragraph for $option"
    done
  done
fi

# ---------------------------------------------------------------- unpacked and run
root=$work/root
dpkg-deb -x "$deb" "$root"
for elf in "$root"/usr/lib/obravik/obravik "$root"/usr/lib/obravik/obravik-*.so; do
  [ -e "$elf" ] || continue
  file "$elf" | grep -q ", stripped" || fail "$(basename "$elf") is not stripped"
done
grep -qx "Icon=obravik" "$root/usr/share/applications/obravik.desktop" || fail "the desktop entry names no icon"
zcat "$root/usr/share/doc/obravik/changelog.gz" | head -n 1 | grep -q "^obravik ($(field Version))" ||
  fail "the changelog's newest entry is not version $(field Version)"
export ASAN_OPTIONS=detect_leaks=0
cd "$work"
version=$("$root/usr/bin/obravik" --version 2>&1) || fail "obravik --version failed: $version"
[[ "$version" == "obravik "[0-9]* ]] || fail "obravik --version says '$version'"
ln -s "$root/usr/bin/obravik" "$work/obravik-link"
"$work/obravik-link" --plot 0.3 --png "$work/p.png" >"$work/plot.log" 2>&1 || { cat "$work/plot.log"; fail "--plot through a link to the launcher failed"; }
[ "$(head -c 8 "$work/p.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "--plot wrote no PNG"
ranges=$("$root/usr/bin/obravik" --ranges 0.3 2>&1) || fail "--ranges failed: $ranges"

# The window, from the unpacked package's own module.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display")
  SDL_AUDIODRIVER=dummy "$root/usr/bin/obravik" --host sdl >"$work/window.log" 2>&1 &
  window=$!
  shown=no
  for _ in $(seq 100); do
    if xdotool search --name OBRAVIK >/dev/null 2>&1; then shown=yes; break; fi
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
  done
  [ "$shown" = yes ] || { cat "$work/window.log"; fail "the installed program opened no window"; }
  kill "$window" 2>/dev/null
  wait "$window" 2>/dev/null
  window=
else
  echo "(Xvfb or xdotool missing: the window is not tried)"
fi

# Without its window module the program says which package carries it.
if [ -e "$root/usr/lib/obravik/obravik-sdl.so" ] && [ ! -e /usr/lib/obravik/obravik-sdl.so ] &&
   [ ! -e /usr/local/lib/obravik/obravik-sdl.so ]; then
  rm "$root/usr/lib/obravik/obravik-sdl.so"
  DISPLAY=:99 "$root/usr/bin/obravik" --lang en --host sdl >"$work/missing.log" 2>&1
  code=$?
  [ "$code" -eq 2 ] || fail "without obravik-sdl.so --host sdl ended with $code"
  grep -q "obravik-sdl.so is not installed.*install the Debian package obravik" "$work/missing.log" ||
    fail "without obravik-sdl.so: $(cat "$work/missing.log")"
fi

[ "$status" -eq 0 ] && echo "package checks passed"
exit "$status"
