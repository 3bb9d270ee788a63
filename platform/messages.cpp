/*
 * Picks the program's language, looks texts up in it and fills values into them. choose_language
 * only works out a name; set_language checks that name, builds the language's table on first use
 * and points the shared current state at it, and tr reads the table from there. Until set_language
 * has succeeded once there is no table, and tr gives back the msgid itself.
 */
#include "platform/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace {

using TextTable = std::unordered_map<std::string_view, std::string>;  // msgid -> msgstr

struct Current {
    std::string language = "pl";
    // Points into the static map of set_language. An unordered_map does not move its elements when
    // it grows, so the pointer stays good as other languages are added.
    const TextTable* texts = nullptr;  // the language's table, made once (the page sets the language often)
};

Current& current() {
    static Current c;
    return c;
}

// "en_GB.UTF-8@euro" -> "en_GB"
std::string without_codeset(std::string_view name) {
    return std::string(name.substr(0, name.find_first_of(".@")));
}

bool c_locale(std::string_view name) {
    const std::string n = without_codeset(name);
    return n == "C" || n == "POSIX";
}

// The language of a locale name with a catalogue (ll_CC, else ll), or "".
std::string catalogue_for(std::string_view name) {
    std::string n = without_codeset(name);
    if (n.empty() || c_locale(name)) return "";
    if (language_known(n)) return n;
    // The full name had no catalogue, so the country is dropped: "en_GB" is tried first, then
    // "en". A name without '_' is just looked up again.
    n = n.substr(0, n.find('_'));
    return language_known(n) ? n : "";
}

}  // namespace

std::vector<std::string> language_names() {
    std::vector<std::string> names;
    for (const Catalogue& c : compiled_catalogues()) names.emplace_back(c.language);
    // Polish needs no catalogue, since the msgids are Polish, so it is added when the build has
    // none for it.
    if (std::find(names.begin(), names.end(), "pl") == names.end()) names.emplace_back("pl");
    std::sort(names.begin(), names.end());
    return names;
}

bool language_known(std::string_view language) {
    if (language == "pl") return true;
    for (const Catalogue& c : compiled_catalogues())
        if (c.language == language) return true;
    return false;
}

std::string choose_language(std::string_view lang_option,
                            const std::function<const char*(const char*)>& env) {
    // An unset variable reads as an empty one, so the tests below treat both alike.
    auto var = [&](const char* name) {
        const char* v = env(name);
        return std::string_view(v ? v : "");
    };
    // The option is returned unchecked: a language there is not comes back as given, and
    // set_language then refuses it.
    if (!lang_option.empty()) return std::string(lang_option);
    if (language_known(var("OBRAVIK_LANG"))) return std::string(var("OBRAVIK_LANG"));
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!var(name).empty()) {
            locale = var(name);
            break;
        }
    }
    // This test stands before LANGUAGE is read, so a C or POSIX locale, or none at all, gives
    // Polish whatever that list holds.
    if (locale.empty() || c_locale(locale)) return "pl";
    std::string_view list = var("LANGUAGE");
    if (!list.empty()) {
        // As gettext: the first of the list with a catalogue, else the
        // program's own texts.
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string found = catalogue_for(list.substr(0, colon));
            if (!found.empty()) return found;
            // Drops the name just tried. With only "en" and "pl" known, "fr::en_GB" fails on "fr"
            // and on the empty name, then gives "en".
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
        // A list that is set but matches nothing ends here; the locale's own language is not
        // tried.
        return "pl";
    }
    const std::string found = catalogue_for(locale);
    return found.empty() ? "pl" : found;
}

bool set_language(std::string_view language) {
    if (!language_known(language)) return false;
    Current& c = current();
    c.language = std::string(language);
    static std::unordered_map<std::string, TextTable> tables;
    // made is true only the first time a language is set, so later calls reuse the filled table.
    // Polish without a catalogue gets an empty table, which tr treats as no translation.
    auto [at, made] = tables.try_emplace(c.language);
    if (made)
        for (const Catalogue& cat : compiled_catalogues())
            if (cat.language == language)
                for (const MessagePair& p : cat.pairs) at->second.emplace(p.msgid, std::string(p.msgstr));
    c.texts = &at->second;
    return true;
}

const std::string& current_language() {
    return current().language;
}

std::string tr(const std::string& msgid) {
    const Current& c = current();
    if (!c.texts || c.texts->empty()) return msgid;
    const auto it = c.texts->find(msgid);
    return it == c.texts->end() ? msgid : it->second;
}

std::string fill_placeholders(std::string_view pattern, std::initializer_list<std::string_view> values) {
    const std::string_view* v = values.begin();
    const std::size_t n = values.size();
    std::string out;
    out.reserve(pattern.size() + 16 * n);
    // Counts the plain %s placeholders only; numbered ones leave it alone.
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A '%' that is the last character has nothing after it to read, so it is copied as it is.
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %s, or %N$s with N from 1.
        std::size_t j = i + 1, index = next;
        if (pattern[j] >= '1' && pattern[j] <= '9') {
            std::size_t k = j, number = 0;
            while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9')
                number = number * 10 + static_cast<std::size_t>(pattern[k++] - '0');
            if (k + 1 < pattern.size() && pattern[k] == '$' && pattern[k + 1] == 's') {
                // N counts from 1 and the values from 0: with the values a and b, "%2$s %1$s"
                // gives "b a".
                index = number - 1;
                j = k + 1;
            }
        }
        // Only the '%' is copied here; the characters after it go through the loop as ordinary
        // text, so "%d" comes out unchanged.
        if (pattern[j] != 's') {  // no placeholder: the text as it is
            out += c;
            continue;
        }
        // A placeholder without a value adds nothing to the text.
        if (index < n) out.append(v[index]);
        // j has moved past i + 1 only for a numbered placeholder, so "%2$s %s" with a and b gives
        // "b a".
        if (j == i + 1) ++next;
        i = j;
    }
    return out;
}

std::string tr(const std::string& msgid, std::initializer_list<std::string_view> values) {
    // Values go in after the lookup and are not scanned, so a '%' inside a value stays as it is.
    return fill_placeholders(tr(msgid), values);
}

std::string system_error_text(int err) {
    // The Polish of the C library's own catalogue, without diacritics.
    static const std::pair<int, const char*> texts[] = {
        {EPERM, "Operacja niedozwolona"},
        {ENOENT, "Nie ma takiego pliku ani katalogu"},
        {EIO, "Blad wejscia/wyjscia"},
        {EBADF, "Niewlasciwy deskryptor pliku"},
        {EACCES, "Brak dostepu"},
        {EEXIST, "Plik istnieje"},
        {ENOTDIR, "Nie jest katalogiem"},
        {EISDIR, "Jest katalogiem"},
        {EINVAL, "Nieprawidlowy argument"},
        {EFBIG, "Plik jest za duzy"},
        {ENOSPC, "Brak miejsca na urzadzeniu"},
        {EROFS, "System plikow tylko do odczytu"},
        {EPIPE, "Przerwany potok"},
        {ENAMETOOLONG, "Nazwa pliku jest za dluga"},
        {ELOOP, "Zbyt wiele poziomow dowiazan symbolicznych"},
        {EDQUOT, "Przekroczony limit dyskowy"},
    };
    for (const auto& [code, text] : texts)
        if (code == err) return tr(text);
    return std::strerror(err);
}
