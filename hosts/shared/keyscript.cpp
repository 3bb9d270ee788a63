// Key scripts: the keys a script types, step by step.
#include "hosts/shared/keyscript.h"

#include <map>

#include "hosts/shared/host_texts.h"

namespace {

// Maps each key name to a pair of character and scan code. A key that has a character carries scan
// code 0 and a key without one carries character 0, so Enter is {13, 0} and Up is {0, 72}. The map
// is built on the first call and shared by later ones.
const std::map<std::string, std::pair<uint8_t, uint8_t>>& key_names() {
    static const std::map<std::string, std::pair<uint8_t, uint8_t>> names = [] {
        std::map<std::string, std::pair<uint8_t, uint8_t>> n = {
            {"Enter", {13, 0}},      {"Esc", {27, 0}},         {"Space", {32, 0}},
            {"Bksp", {8, 0}},        {"Tab", {9, 0}},          {"Up", {0, 72}},
            {"Down", {0, 80}},       {"Left", {0, 75}},        {"Right", {0, 77}},
            {"Home", {0, 71}},       {"End", {0, 79}},         {"PgUp", {0, 73}},
            {"PgDn", {0, 81}},       {"Ins", {0, 82}},         {"Del", {0, 83}},
            {"Ctrl+Left", {0, 115}}, {"Ctrl+Right", {0, 116}}, {"Ctrl+Enter", {10, 0}},
            {"Ctrl+Bksp", {127, 0}},
        };
        static const char* const function_keys[] = {"F1", "F2", "F3", "F4", "F5",
                                                    "F6", "F7", "F8", "F9", "F10"};
        // F1 gets scan code 59 and F10 gets 68.
        for (int i = 1; i <= 10; ++i) n[function_keys[i - 1]] = {0, static_cast<uint8_t>(58 + i)};
        // Alt+letter: the letter's scan code on the PC keyboard.
        static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        // Each number is the scan code of the first letter in its row, and the other letters count
        // up from it: S is second in the row that starts at 30, so Alt+S is {0, 31}.
        static const uint8_t first_scan[] = {16, 30, 44};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; rows[r][i]; ++i)
                n[std::string("Alt+") + rows[r][i]] = {0, static_cast<uint8_t>(first_scan[r] + i)};
        return n;
    }();
    return names;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A token as an error message shows it: at most 40 characters (then "..."),
// bytes other than printable ASCII as \xNN, so that a message stays one
// short, readable line whatever the script holds.
std::string shown(const std::string& token) {
    constexpr std::size_t most = 40;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < token.size() && i < most; ++i) {
        // The unsigned copy keeps bytes from 128 up positive, so that the shift below gives a
        // table index of 0 to 15.
        unsigned char c = static_cast<unsigned char>(token[i]);
        if (c >= 32 && c <= 126) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    if (token.size() > most) out += "...";
    return out;
}

// Holds references, so the text, the step list and the error string must outlive the parser. The
// methods share pos as their reading position, and those that return bool stop the parse with
// false after fail() has set the message.
struct ScriptParser {
    const std::string& text;
    std::vector<ScriptStep>& steps;
    std::string& error;
    std::size_t pos = 0;

    bool fail(const std::string& message) {
        error = message;
        return false;
    }

    // Read a double-quoted text starting at pos (on the opening quote).
    bool quoted(std::vector<std::pair<uint8_t, uint8_t>>& keys) {
        std::size_t start = pos++;
        while (pos < text.size()) {
            char c = text[pos++];
            if (c == '"') return true;
            // A backslash escapes just a quote or another backslash. Before any other character it
            // is a key itself, so \n inside quotes types two keys.
            if (c == '\\' && pos < text.size() && (text[pos] == '"' || text[pos] == '\\')) c = text[pos++];
            keys.emplace_back(static_cast<uint8_t>(c), 0);
        }
        return fail(host_text::key_script_unterminated(shown(text.substr(start, 20))));
    }

    // The next blank-separated word starting at pos.
    std::string word() {
        // A word runs to the next blank, so braces need blanks around them: {a} is one unknown
        // word, not a group.
        std::size_t start = pos;
        while (pos < text.size() && !is_blank(text[pos])) ++pos;
        return text.substr(start, pos - start);
    }

    bool skip_blanks_and_comments() {
        for (;;) {
            while (pos < text.size() && is_blank(text[pos])) ++pos;
            if (pos < text.size() && text[pos] == '#') {
                while (pos < text.size() && text[pos] != '\n') ++pos;
                continue;
            }
            // True means that pos is on the first character of a token, false that the text is
            // used up.
            return pos < text.size();
        }
    }

    // One key written as a word: a single printable character or a key name.
    bool key_word(const std::string& w, const std::string& token, std::pair<uint8_t, uint8_t>& key) {
        // Blank is left out of the range because it separates tokens. The single character is
        // tried before the names, which are all longer.
        if (w.size() == 1 && static_cast<unsigned char>(w[0]) >= 33 &&
            static_cast<unsigned char>(w[0]) <= 126) {
            key = {static_cast<uint8_t>(w[0]), 0};
            return true;
        }
        auto it = key_names().find(w);
        if (it == key_names().end()) return fail(host_text::key_script_unknown_key(shown(token)));
        key = it->second;
        return true;
    }

    // The keys of a group; pos is just after "{".
    bool group(const std::string& opener, std::vector<std::pair<uint8_t, uint8_t>>& keys) {
        for (;;) {
            // The text ended before the closing brace; the message shows the opener as it was
            // written, "{" or "~{".
            if (!skip_blanks_and_comments()) return fail(host_text::key_script_unclosed(opener));
            if (text[pos] == '"') {
                // Quoted characters join the same group, so { "ab" c } is one step with three
                // keys.
                if (!quoted(keys)) return false;
                continue;
            }
            std::string w = word();
            if (w == "}") return true;
            if (w == "{" || w == "~{") return fail(host_text::key_script_group_in_group());
            std::pair<uint8_t, uint8_t> key;
            if (!key_word(w, w, key)) return false;
            keys.push_back(key);
        }
    }

    bool run() {
        steps.clear();
        error.clear();
        while (skip_blanks_and_comments()) {
            bool busy = false;
            std::size_t token_start = pos;
            // "~" before anything but a blank marks a key typed while busy;
            // "~" alone is the key ~ itself.
            if (text[pos] == '~' && pos + 1 < text.size() && !is_blank(text[pos + 1])) {
                busy = true;
                ++pos;
            }
            if (text[pos] == '"') {
                std::vector<std::pair<uint8_t, uint8_t>> keys;
                if (!quoted(keys)) return false;
                // The closing quote must also end the token, so "ab"c is refused. Going back to
                // token_start lets the message show the token from its beginning, with any "~".
                if (pos < text.size() && !is_blank(text[pos])) {
                    pos = token_start;
                    std::string t = word();
                    return fail(host_text::key_script_unknown_key(shown(t)));
                }
                // Outside a group each character becomes a step of its own, typed at its own wait:
                // "ab" gives two steps, both with the same busy flag.
                for (auto k : keys) steps.push_back({{k}, busy});
                continue;
            }
            std::string w = word();
            // Unlike w, this keeps a leading "~", so an error shows the token as the script has
            // it.
            std::string token = text.substr(token_start, pos - token_start);
            if (w == "{") {
                ScriptStep s;
                s.busy = busy;
                if (!group(token, s.keys)) return false;
                steps.push_back(std::move(s));
                continue;
            }
            if (w == "}") return fail(host_text::key_script_unexpected_close());
            std::pair<uint8_t, uint8_t> key;
            if (!key_word(w, token, key)) return false;
            steps.push_back({{key}, busy});
        }
        return true;
    }
};

}  // namespace

// Parses into a local list and moves it out at the end, so a failed parse leaves the caller's
// steps as they were. On success error is empty, because run() clears it first.
bool parse_key_script(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    std::vector<ScriptStep> parsed;
    ScriptParser p{text, parsed, error};
    if (!p.run()) return false;
    steps = std::move(parsed);
    return true;
}
