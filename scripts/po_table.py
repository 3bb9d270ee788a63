#!/usr/bin/env python3
"""Compiles the message catalogues po/*.po into a C++ table.

The program finds its texts in this table (platform/messages), so that no
build of it needs gettext at run time.  Each catalogue is named by its file
(po/en.po: "en"); an entry whose msgstr is empty, and every fuzzy one, is
left out, and the program shows the msgid, its own Polish text.

Usage: po_table.py OUTPUT.cpp PO_FILE...
"""

import os
import sys


def unquote(s):
    s = s.strip()
    if not (s.startswith('"') and s.endswith('"')):
        raise ValueError("not a quoted string: " + s)
    out, i, s = [], 0, s[1:-1]
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
    while i < len(s):
        c = s[i]
        if c == "\\":
            i += 1
            out.append(escapes[s[i]])
        else:
            out.append(c)
        i += 1
    return "".join(out)


def read_po(path):
    """The (msgid, msgstr) pairs of a catalogue, the header and fuzzy entries left out."""
    entries, cur, key, fuzzy = [], {}, None, False

    def flush():
        nonlocal cur, fuzzy
        if "msgid" in cur and cur["msgid"] and cur.get("msgstr") and not fuzzy:
            entries.append((cur["msgid"], cur["msgstr"]))
        cur, fuzzy = {}, False

    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if not line:
                flush()
                key = None
            elif line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            elif line.startswith("#"):
                continue
            elif line.startswith("msgid "):
                if "msgid" in cur:
                    flush()
                key = "msgid"
                cur[key] = unquote(line[6:])
            elif line.startswith("msgstr "):
                key = "msgstr"
                cur[key] = unquote(line[7:])
            elif line.startswith('"') and key:
                cur[key] += unquote(line)
            else:
                raise ValueError("%s: cannot read: %s" % (path, line))
    flush()
    return entries


def cxx(s):
    out = []
    for b in s.encode("utf-8"):
        if b in (0x22, 0x5C):
            out.append("\\" + chr(b))
        elif 32 <= b < 127:
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def main():
    output, pos = sys.argv[1], sorted(sys.argv[2:])
    lines = ["// Made from the message catalogues by scripts/po_table.py at build time.",
             '#include "platform/messages.h"', "", "namespace {", ""]
    names = []
    for path in pos:
        lang = os.path.splitext(os.path.basename(path))[0]
        names.append(lang)
        lines.append("constexpr MessagePair %s_pairs[] = {" % lang)
        for msgid, msgstr in read_po(path):
            lines.append("    {%s, %s}," % (cxx(msgid), cxx(msgstr)))
        lines.append('    {"", ""},  // no catalogue is empty')
        lines.append("};")
        lines.append("")
    lines.append("constexpr Catalogue catalogue_list[] = {")
    for lang in names:
        lines.append('    {"%s", std::span<const MessagePair>(%s_pairs, std::size(%s_pairs) - 1)},' % (lang, lang, lang))
    lines += ["};", "", "}  // namespace", "",
              "std::span<const Catalogue> compiled_catalogues() { return catalogue_list; }", ""]
    text = "\n".join(lines)
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
