// The headless host: virtual time, scripted keys, snapshots, a tone log.
#include "platform/hosts/headless/headless.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/crt.h"
#include "platform/png.h"

// ---------------------------------------------------------------- code page 437

const char32_t cp437_unicode[256] = {
    // 0x00-0x1F: the glyphs of the control range (NUL shows as a blank)
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7F: ASCII, 0x7F the house
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80-0xFF
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The value's size picks the shortest UTF-8 form: the lead byte carries the length mark and the
// top bits, and each byte after it carries six more under 0x80. The block 0x2588 takes the
// three-byte branch and gives E2 96 88.
std::string utf8_of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Cells lie row by row, two bytes each with the character first, so row 1, column 2 is read at (80
// + 2) * 2 = 164.
std::string text_screen_utf8(const Machine& m) {
    std::string out;
    // Three bytes are the longest form a table entry takes, since all lie below 0x10000; with the
    // newline the string needs at most 25 * 241 = 6025 bytes.
    out.reserve(25 * (80 * 3 + 1));
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) out += utf8_of(cp437_unicode[m.text[static_cast<std::size_t>(r * 80 + c) * 2]]);
        out += '\n';
    }
    return out;
}

// Walks the cells as text_screen_utf8 does but takes the second byte of each. Every cell gives two
// digits, high half first (0x1F gives "1F"), so column c of the text stands at offset 2 * c of the
// same line here.
std::string text_screen_attrs(const Machine& m) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(25 * 161);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            uint8_t a = m.text[static_cast<std::size_t>(r * 80 + c) * 2 + 1];
            out += hex[a >> 4];
            out += hex[a & 0x0F];
        }
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------- key scripts

namespace {

// Each pair is what push_key is given: the character, then the scan code. Keys without a character
// have 0 first and are told apart by the second number. The map is built once, on the first call.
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
        // F1 to F10 have consecutive codes: 58 + 1 = 59 for F1 up to 68 for F10.
        for (int i = 1; i <= 10; ++i) n["F" + std::to_string(i)] = {0, static_cast<uint8_t>(58 + i)};
        // Alt+letter: the letter's scan code on the PC keyboard.
        static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        // Codes run on along a keyboard row, so the row's first code plus the position gives the
        // letter's: Alt+S is 30 + 1 = 31.
        static const uint8_t first_scan[] = {16, 30, 44};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; rows[r][i]; ++i)
                n[std::string("Alt+") + rows[r][i]] = {0, static_cast<uint8_t>(first_scan[r] + i)};
        return n;
    }();
    return names;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A token as an error message shows it: at most 40 characters (then "..."),
// bytes other than printable ASCII as \xNN, so that a message stays one
// short, readable line whatever the script holds.
std::string shown(const std::string& token) {
    // The limit counts bytes of the token, not of the output: 40 unprintable bytes become 160
    // characters before the dots.
    constexpr std::size_t most = 40;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < token.size() && i < most; ++i) {
        // Unsigned, so that a byte above 127 gives a shift result of 0 to 15 and not a negative
        // index into hex.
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

// One pass over the text, with pos as the cursor all the methods share. A method that meets a
// mistake sets error through fail and returns false, and its callers just pass the false on. The
// exception is skip_blanks_and_comments, whose false means the end of the script. The members are
// references, so the caller's objects must outlive the parser.
struct ScriptParser {
    const std::string& text;
    std::vector<ScriptStep>& steps;
    std::string& error;
    std::size_t pos = 0;

    bool fail(const std::string& message) {
        error = message + " in key script";
        return false;
    }

    // Read a double-quoted text starting at pos (on the opening quote).
    bool quoted(std::vector<std::pair<uint8_t, uint8_t>>& keys) {
        // start stays on the opening quote for the error message while pos moves on to the first
        // character.
        std::size_t start = pos++;
        while (pos < text.size()) {
            char c = text[pos++];
            if (c == '"') return true;
            if (c == '\\' && pos < text.size() && (text[pos] == '"' || text[pos] == '\\')) c = text[pos++];
            keys.emplace_back(static_cast<uint8_t>(c), 0);
        }
        return fail("unterminated text " + shown(text.substr(start, 20)));
    }

    // The next blank-separated word starting at pos.
    std::string word() {
        // Only a blank or the end of the script ends a word, so "{a" is one unknown key and not a
        // group, and the # in "a#b" begins no comment.
        std::size_t start = pos;
        while (pos < text.size() && !is_blank(text[pos])) ++pos;
        return text.substr(start, pos - start);
    }

    bool skip_blanks_and_comments() {
        for (;;) {
            while (pos < text.size() && is_blank(text[pos])) ++pos;
            if (pos < text.size() && text[pos] == '#') {
                while (pos < text.size() && text[pos] != '\n') ++pos;
                // pos now rests on the newline or the end; another round skips the blanks and
                // comments that follow.
                continue;
            }
            return pos < text.size();
        }
    }

    // One key written as a word: a single printable character or a key name.
    bool key_word(const std::string& w, const std::string& token, std::pair<uint8_t, uint8_t>& key) {
        // w is the key looked up, while token is the spelling for the message, which keeps a
        // leading "~".
        if (w.size() == 1 && static_cast<unsigned char>(w[0]) >= 33 && static_cast<unsigned char>(w[0]) <= 126) {
            key = {static_cast<uint8_t>(w[0]), 0};
            return true;
        }
        auto it = key_names().find(w);
        if (it == key_names().end()) return fail("unknown key \"" + shown(token) + "\"");
        key = it->second;
        return true;
    }

    // The keys of a group; pos is just after "{".
    bool group(const std::string& opener, std::vector<std::pair<uint8_t, uint8_t>>& keys) {
        for (;;) {
            // The end of the script came before the closing brace; opener is "{" or "~{", as it
            // was written.
            if (!skip_blanks_and_comments()) return fail("unclosed \"" + opener + "\"");
            if (text[pos] == '"') {
                if (!quoted(keys)) return false;
                // No blank is required after a text inside a group, so { "ab"} closes properly.
                continue;
            }
            std::string w = word();
            if (w == "}") return true;
            // A group is one step with a single busy mark, so neither kind of group can nest in
            // it.
            if (w == "{" || w == "~{") return fail("\"{\" inside a group");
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
                // Outside a group a text must end its token. For "ab"c the cursor goes back to the
                // token's start, so that the message shows the whole word and not just the c.
                if (pos < text.size() && !is_blank(text[pos])) {
                    pos = token_start;
                    std::string t = word();
                    return fail("unknown key \"" + shown(t) + "\"");
                }
                // Each character becomes its own step: "ab" answers two waits, whereas { a b }
                // puts both keys into one. An empty text adds no step.
                for (auto k : keys) steps.push_back({{k}, busy});
                continue;
            }
            std::string w = word();
            std::string token = text.substr(token_start, pos - token_start);
            if (w == "{") {
                ScriptStep s;
                s.busy = busy;
                if (!group(token, s.keys)) return false;
                steps.push_back(std::move(s));
                continue;
            }
            // No group is open here. The brace as a key has to be quoted.
            if (w == "}") return fail("unexpected \"}\"");
            std::pair<uint8_t, uint8_t> key;
            if (!key_word(w, token, key)) return false;
            steps.push_back({{key}, busy});
        }
        return true;
    }
};

}  // namespace

// Parses into a local list and hands it over only on success, so a faulty script leaves the
// caller's steps as they were; error is empty after a success.
bool parse_key_script(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    std::vector<ScriptStep> parsed;
    ScriptParser p{text, parsed, error};
    if (!p.run()) return false;
    steps = std::move(parsed);
    return true;
}

// ---------------------------------------------------------------- the host

void HeadlessHost::inject_busy(Machine& m) {
    (void)m;
    // Types the whole run of busy steps at next_ and stops at the first normal step. Further calls
    // then do nothing until a wait in pump has typed that step.
    while (next_ < steps_.size() && steps_[next_].busy) {
        for (auto [ch, scan] : steps_[next_].keys) push_key(ch, scan);
        ++next_;
    }
}

void HeadlessHost::pump(Machine& m, bool wait) {
    if (!wait) {
        // The count stops at 2, so a long polling loop cannot overflow it, and every poll from the
        // second on tries the busy steps.
        if (polls_since_wait_ < 2) ++polls_since_wait_;
        if (polls_since_wait_ >= 2) inject_busy(m);
        return;
    }
    inject_busy(m);
    // Keys already buffered, or just typed by the busy steps, answer the wait: no snapshot is
    // taken and no normal step is used up.
    if (!m.keys.empty()) return;
    // Taken before the check for the end of the script, so the screen on which the keys ran out is
    // kept too.
    snapshot(m);
    if (next_ >= steps_.size()) throw ScriptExhausted{};
    for (auto [ch, scan] : steps_[next_].keys) push_key(ch, scan);
    ++next_;
    // Reset only when a normal step is typed. With the script a ~b, the first poll after a counts
    // 1 and types nothing; the second reaches 2 and types b.
    polls_since_wait_ = 0;
}

// Logs only the start, so a tone lasts until the next event: 440 Hz at 100 ms followed by 0 at 150
// ms is 50 ms of sound.
void HeadlessHost::tone(int hz) {
    now_ms_ = machine().clock_ms;
    tones_.push_back({now_ms_, hz});
}

// Returns at once: the delay exists only as a step of the machine's clock, and the busy keys are
// typed before it moves.
void HeadlessHost::sleep_ms(Machine& m, int ms) {
    inject_busy(m);
    // A negative delay cast to unsigned would throw the clock far ahead, so it is left out.
    if (ms > 0) m.clock_ms += static_cast<uint64_t>(ms);
    now_ms_ = m.clock_ms;
}

// The steps typed here are used up, and the next wait does not type them again.
void HeadlessHost::flush(Machine& m) { inject_busy(m); }

void HeadlessHost::snapshot(const Machine& m) {
    if (snapshot_dir_.empty()) return;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", snapshots_);
    // The number advances before anything is written, so a failed snapshot keeps its number and
    // the later ones do not shift.
    ++snapshots_;
    std::filesystem::path base = std::filesystem::path(snapshot_dir_) / number;
    std::string error;
    std::error_code ec;
    // The error_code form reports a failure as a value, where the plain form would throw through
    // the running program.
    std::filesystem::create_directories(snapshot_dir_, ec);
    if (ec) {
        error = "cannot create " + snapshot_dir_ + ": " + ec.message();
    } else if (m.g.active) {
        try {
            // A message left in error and an exception caught below both end in the single report
            // at the end.
            write_png(base.string() + ".png", graphics_screen_image(), error);
        } catch (const std::exception& e) {
            error = e.what();
        }
    } else {
        for (const auto& [ext, body] : {std::pair{".txt", text_screen_utf8(m)}, std::pair{".attr", text_screen_attrs(m)}}) {
            std::string path = base.string() + ext;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << body;
            // Buffered data may reach the disk only at close, so the stream is tested after it;
            // the same test catches a file that did not open.
            out.close();
            if (!out) {
                error = "cannot write " + path;
                break;
            }
        }
    }
    if (!error.empty() && !snapshot_error_reported_) {
        snapshot_error_reported_ = true;
        std::fprintf(stderr, "obravik: snapshot: %s\n", error.c_str());
    }
}
