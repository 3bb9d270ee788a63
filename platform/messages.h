// The program's texts in the language chosen: its own Polish texts are the
// keys (msgid) of the message catalogues po/*.po, compiled at build time into
// a table (scripts/po_table.py), so that no host needs gettext at run time.
// A text without a translation in the chosen language stays Polish.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MessagePair {
    std::string_view msgid, msgstr;
};
struct Catalogue {
    std::string_view language;  // the name of its file: "en" for po/en.po
    std::span<const MessagePair> pairs;
};

// The catalogues of the build, one per po file (made at build time).
std::span<const Catalogue> compiled_catalogues();

// The languages there are, sorted: those with a catalogue ("en", "pl").
std::vector<std::string> language_names();
bool language_known(std::string_view language);

// The language to use: the --lang value when given; else OBRAVIK_LANG when it
// names a language there is; else the locale as gettext reads it: LANGUAGE
// (a list a:b:c, the first with a catalogue) unless the locale is C or POSIX,
// then the first of LC_ALL, LC_MESSAGES, LANG that is set, as ll_CC.codeset
// or ll.  C, POSIX and a language without a catalogue give "pl".  env reads
// one variable (nullptr when unset), as getenv does.
std::string choose_language(std::string_view lang_option, const std::function<const char*(const char*)>& env);

// The chosen language for every text from now on ("pl" at start); false, and
// nothing changed, for a language there is not.
bool set_language(std::string_view language);
const std::string& current_language();

// The text in the current language: its translation, or the text itself.
std::string tr(const std::string& msgid);

// A message with values: text (already translated) with each {name} replaced
// by its value, so that the catalogue holds the whole sentence and a
// translator puts the values where the language wants them.  A {name}
// without a value stays as it is.
std::string fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string>> values);
