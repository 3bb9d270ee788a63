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

// A sentence with values in it, filled after the translation, so that the
// catalogue holds the whole sentence:
// "%s" takes the next value, "%2$s" the second (so that a translation can put
// the values in its own order, as C's printf reads them), "%%" is a percent
// sign.  The catalogues mark such entries "c-format", so that msgfmt --check
// holds every translation to the values of its msgid.
std::string tr(const std::string& msgid, std::initializer_list<std::string_view> values);

// Fills the placeholders of a pattern as tr does, without translating it.
std::string fill_placeholders(std::string_view pattern, std::initializer_list<std::string_view> values);

// The system's text of an errno value (as strerror gives it in the C locale)
// in the current language: the common ones have catalogue entries, any other
// is strerror's own.
std::string system_error_text(int err);
