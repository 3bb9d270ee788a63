// The terminal key decoder: the sequences of each terminal family to PC keys.
#include "hosts/terminal/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/shared/pckeys.h"

namespace {

struct Case {
    const char* family;
    std::string bytes;
    std::vector<PcKey> keys;
};

PcKey x(uint8_t scan) {
    return {0, scan};
}

std::string show(const std::string& s) {
    std::string o;
    for (unsigned char c : s) {
        if (c == 0x1B)
            o += "ESC";
        else if (c < 0x20 || c >= 0x7F)
            o += "\\x" + std::to_string(c);
        else
            o += static_cast<char>(c);
    }
    return o;
}

const std::vector<Case> cases = {
    // Plain keys and control bytes (every terminal)
    {"any", "a", {{'a', 30}}},
    {"any", "Z", {{'Z', 44}}},
    {"any", "5", {{'5', 6}}},
    {"any", " ", {{' ', 57}}},
    {"any", "\r", {{13, 28}}},
    {"any", "\t", {{9, 15}}},
    {"any", "\x7f", {{8, 14}}},    // Backspace sends DEL
    {"any", "\x08", {{127, 14}}},  // Ctrl+Backspace sends ^H
    {"any", "\x03", {{3, 46}}},    // Ctrl+C is a key (no signal in raw mode)
    {"any", "\x07", {{7, 34}}},    // Ctrl+G
    {"any", "\n", {{10, 28}}},     // Ctrl+Enter where it sends LF
    {"any", "\x1b", {{27, 1}}},    // a lone Esc once the timeout passed
    {"any", "0.3\r", {{'0', 11}, {'.', 52}, {'3', 4}, {13, 28}}},
    {"any", "\xc3\xa9", {{0x82, 0}}},      // é through code page 437
    {"any", "\xe2\x96\x91", {{0xB0, 0}}},  // ░
    {"any", "\xe2\x82\xac", {}},           // € is not in the code page: dropped
    {"any", "\xe2\x98\xba", {}},           // ☺ is a control-range glyph, not a typed key
    // xterm / VTE / tmux
    {"xterm", "\x1b[A", {x(72)}},
    {"xterm", "\x1b[B", {x(80)}},
    {"xterm", "\x1b[C", {x(77)}},
    {"xterm", "\x1b[D", {x(75)}},
    {"xterm", "\x1b[1;5D", {x(115)}},  // Ctrl+Left
    {"xterm", "\x1b[1;5C", {x(116)}},  // Ctrl+Right
    {"xterm", "\x1b[H", {x(71)}},
    {"xterm", "\x1b[F", {x(79)}},
    {"xterm", "\x1b[1;5H", {x(119)}},
    {"xterm", "\x1b[5~", {x(73)}},
    {"xterm", "\x1b[6~", {x(81)}},
    {"xterm", "\x1b[2~", {x(82)}},
    {"xterm", "\x1b[3~", {x(83)}},
    {"xterm", "\x1bOA", {x(72)}},  // application cursor keys
    {"xterm", "\x1bOH", {x(71)}},
    {"xterm", "\x1bOP", {x(59)}},
    {"xterm", "\x1bOQ", {x(60)}},
    {"xterm", "\x1bOR", {x(61)}},
    {"xterm", "\x1bOS", {x(62)}},
    {"xterm", "\x1b[15~", {x(63)}},
    {"xterm", "\x1b[17~", {x(64)}},
    {"xterm", "\x1b[21~", {x(68)}},   // F10
    {"xterm", "\x1b[1;2P", {x(84)}},  // Shift+F1
    {"xterm", "\x1b[1;5R", {x(96)}},  // Ctrl+F3
    {"xterm", "\x1b[Z", {x(15)}},     // Shift+Tab
    {"xterm", "\x1bg", {x(34)}},      // Alt+G (meta sends escape)
    {"xterm",
     "\x1b"
     "d",
     {x(32)}},  // Alt+D
    {"xterm", "\x1bG", {x(34)}},
    {"xterm",
     "\x1b"
     "5",
     {x(124)}},                      // Alt+5
    {"xterm", "\x1b\x7f", {x(14)}},  // Alt+Backspace
    {"xterm", "\x1b\x1b[A", {{27, 1}, x(72)}},
    // xterm modifyOtherKeys mode 2
    {"modifyOtherKeys", "\x1b[27;5;13~", {{10, 28}}},    // Ctrl+Enter
    {"modifyOtherKeys", "\x1b[27;3;103~", {x(34)}},      // Alt+G
    {"modifyOtherKeys", "\x1b[27;5;127~", {{127, 14}}},  // Ctrl+Backspace
    {"modifyOtherKeys", "\x1b[27;5;97~", {{1, 30}}},     // Ctrl+A
    {"modifyOtherKeys", "\x1b[27;2;9~", {x(15)}},        // Shift+Tab
    // kitty keyboard protocol (CSI u)
    {"kitty", "\x1b[13;5u", {{10, 28}}},
    {"kitty", "\x1b[127;5u", {{127, 14}}},
    {"kitty", "\x1b[27u", {{27, 1}}},
    {"kitty", "\x1b[103;3u", {x(34)}},
    {"kitty", "\x1b[100;3u", {x(32)}},
    {"kitty", "\x1b[99;5u", {{3, 46}}},
    {"kitty", "\x1b[97;2u", {{'A', 30}}},
    {"kitty", "\x1b[49:33;2u", {{'!', 2}}},
    {"kitty", "\x1b[57414u", {{13, 28}}},   // keypad Enter
    {"kitty", "\x1b[57399u", {{'0', 11}}},  // keypad 0
    {"kitty", "\x1b[103;3:3u", {}},         // a release is no key
    {"kitty", "\x1b[13~", {x(61)}},         // F3
    {"kitty", "\x1b[P", {x(59)}},
    {"kitty", "\x1b[1;5P", {x(94)}},  // Ctrl+F1
    // the Linux console
    {"linux", "\x1b[[A", {x(59)}},
    {"linux", "\x1b[[B", {x(60)}},
    {"linux", "\x1b[[E", {x(63)}},
    {"linux", "\x1b[1~", {x(71)}},
    {"linux", "\x1b[4~", {x(79)}},
    {"linux", "\x1b[1;5D", {x(115)}},
    // rxvt
    {"rxvt", "\x1bOd", {x(115)}},
    {"rxvt", "\x1bOc", {x(116)}},
    {"rxvt", "\x1b[7~", {x(71)}},
    {"rxvt", "\x1b[8~", {x(79)}},
    // Replies that reach the input late are not keys
    {"reply", "\x1b[?62;4;22c", {}},
    {"reply", "\x1b[?1u", {}},
    {"reply", "\x1b_Gi=31;OK\x1b\\", {}},
    {"reply", "\x1b[12;40R", {}},  // cursor position report
    {"reply", "\x1b[6;16;8t", {}},
};

TEST(KeyDecode, SequencesOfEveryTerminalFamily) {
    for (const Case& c : cases) {
        EXPECT_EQ(decode_all(c.bytes), c.keys) << c.family << ": " << show(c.bytes);
    }
}

TEST(KeyDecode, EraseIsCtrlHConvention) {
    KeyDecodeOptions o;
    o.backspace_sends_del = false;
    EXPECT_EQ(decode_all("\x08", o), (std::vector<PcKey>{{8, 14}}));
    EXPECT_EQ(decode_all("\x7f", o), (std::vector<PcKey>{{127, 14}}));
}

TEST(KeyDecode, IncompleteSequencesWaitUntilTheTimeout) {
    for (std::string part :
         {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3", "\xe2\x96", "\x1b_Gi=31"}) {
        KeyDecodeResult r = decode_key(part, false);
        EXPECT_EQ(r.consumed, 0u) << show(part);
        EXPECT_TRUE(r.keys.empty());
        // Once the timeout has passed the bytes are decided and never block the input.
        KeyDecodeResult t = decode_key(part, true);
        EXPECT_GT(t.consumed, 0u) << show(part);
    }
    KeyDecodeResult esc = decode_key("\x1b", true);
    EXPECT_EQ(esc.keys, (std::vector<PcKey>{{27, 1}}));
}

TEST(KeyDecode, OneKeyAtATimeFromABurst) {
    std::string burst = "\x1b[1;5Dx\x1b[27;5;13~";
    KeyDecodeResult r = decode_key(burst, false);
    EXPECT_EQ(r.consumed, 6u);
    EXPECT_EQ(r.keys, (std::vector<PcKey>{{0, 115}}));
    EXPECT_EQ(decode_all(burst), (std::vector<PcKey>{{0, 115}, {'x', 45}, {10, 28}}));
}

TEST(KeyDecode, GarbageNeverStallsTheDecoder) {
    // Any byte string is consumed completely once timed out.
    std::string junk = "\x1b[\x01\x1b[99999999999999;;;:::u\x1b[?\xff\xfe\x1bO9\x80\x1b[1;5";
    std::string_view rest = junk;
    int steps = 0;
    while (!rest.empty() && steps < 1000) {
        KeyDecodeResult r = decode_key(rest, true);
        ASSERT_GT(r.consumed, 0u);
        ASSERT_LE(r.consumed, rest.size());
        rest.remove_prefix(r.consumed);
        ++steps;
    }
    EXPECT_TRUE(rest.empty());
}

TEST(Cp437, UnicodeRoundTrip) {
    for (int c = 0x20; c < 256; ++c) {
        if (c == 0x7F) continue;  // the house glyph is not typed
        EXPECT_EQ(pckey::cp437_from_unicode(cp437_unicode[c]), c) << c;
    }
    // The control range shows glyphs, but typing them gives no key.
    for (int c = 1; c < 0x20; ++c) EXPECT_EQ(pckey::cp437_from_unicode(cp437_unicode[c]), -1) << c;
    // All 256 entries are distinct characters apart from the blanks (NUL, space).
    for (int a = 1; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            if (a != 0x20 && b != 0x20) {
                EXPECT_NE(cp437_unicode[a], cp437_unicode[b]) << a << " " << b;
            }
}

}  // namespace
