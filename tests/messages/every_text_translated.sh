#!/bin/sh
# Every text the sources hand to tr() as a literal has its entry in the
# catalogue (gettext's own tools: xgettext extracts them, msgcmp compares).
# Usage: every_text_translated.sh SOURCE_DIR CATALOGUE.po
set -eu
src=$1 po=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$src" && find batch core platform program services hosts python tools -name '*.cpp' -o -name '*.h' | sort) \
  >"$work/files"
(cd "$src" && xgettext --from-code=UTF-8 -L C++ --keyword=tr -f "$work/files" -o "$work/texts.pot")
msgcmp -N "$po" "$work/texts.pot" 2>"$work/msgcmp.log" || {
  grep -v "this message is not used" "$work/msgcmp.log" >&2
  exit 1
}
