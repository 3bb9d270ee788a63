// The PC keyboard's codes: the characters of the keys that type control
// characters, the second codes of the extended keys (read as 0 and then the
// code) and the scan codes of the keys that type characters.
#pragma once

#include <cstdint>

namespace pckey {

// Characters of the keys that type a control character.
enum : uint8_t {
    backspace = 8,
    tab = 9,
    enter = 13,
    esc = 27,
};

// Second codes of extended keys (character 0).
enum : uint8_t {
    shift_tab = 15,
    f1 = 59,  // F1..F10 = 59..68
    f2 = 60,
    f3 = 61,
    f10 = 68,
    home = 71,
    up = 72,
    pgup = 73,
    left = 75,
    right = 77,
    end = 79,
    down = 80,
    pgdn = 81,
    ins = 82,
    del = 83,
    shift_f1 = 84,
    ctrl_f1 = 94,
    alt_f1 = 104,
    ctrl_left = 115,
    ctrl_right = 116,
    ctrl_end = 117,
    ctrl_pgdn = 118,
    ctrl_home = 119,
    alt_1 = 120,  // Alt+1..Alt+9, Alt+0 = 120..129
    ctrl_pgup = 132,
};

// Scan codes of the keys that type characters (US layout), by ASCII code.
inline uint8_t scan_of_ascii(unsigned c) {
    static const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (c >= 'a' && c <= 'z') return letters[c - 'a'];
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(2 + c - '1');
    switch (c) {
        case '0':
        case ')':
            return 11;
        case '!':
            return 2;
        case '@':
            return 3;
        case '#':
            return 4;
        case '$':
            return 5;
        case '%':
            return 6;
        case '^':
            return 7;
        case '&':
            return 8;
        case '*':
            return 9;
        case '(':
            return 10;
        case '-':
        case '_':
            return 12;
        case '=':
        case '+':
            return 13;
        case '[':
        case '{':
            return 26;
        case ']':
        case '}':
            return 27;
        case ';':
        case ':':
            return 39;
        case '\'':
        case '"':
            return 40;
        case '`':
        case '~':
            return 41;
        case '\\':
        case '|':
            return 43;
        case ',':
        case '<':
            return 51;
        case '.':
        case '>':
            return 52;
        case '/':
        case '?':
            return 53;
        case ' ':
            return 57;
        case 27:
            return 1;
        case 8:
            return 14;
        case 9:
            return 15;
        case 13:
            return 28;
        default:
            return 0;
    }
}

// The PC code of Alt with a letter or digit (0 and this second code), or 0 when there is none.
inline uint8_t alt_scan(unsigned c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return scan_of_ascii(c);
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(alt_1 + c - '1');
    if (c == '0') return alt_1 + 9;
    if (c == '-') return 130;
    if (c == '=') return 131;
    return 0;
}

}  // namespace pckey
