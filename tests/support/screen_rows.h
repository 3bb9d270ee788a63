// Cells of a text screen, one at a time or a row, and a part of a text
// screen as a block of rows, to compare with a literal
// block in a test: the characters as UTF-8 (code page 437), and the
// attributes as one character per cell from a key the test gives.  Every row
// begins with a newline, so that a raw string literal starts on the line
// after its opening.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "hosts/shared/cp437.h"
#include "platform/machine.h"

using TextScreen = std::array<uint8_t, 4000>;

// One cell (1-based column and row), a run of cells, a row.
inline uint8_t char_at(const TextScreen& t, int x, int y) {
    return t[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2)];
}
inline uint8_t attr_at(const TextScreen& t, int x, int y) {
    return t[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2 + 1)];
}
inline std::string text_at(const TextScreen& t, int x, int y, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(char_at(t, x + i, y));
    return s;
}
inline std::string row_text(const TextScreen& t, int y, int x1 = 1, int x2 = 80) {
    return text_at(t, x1, y, x2 - x1 + 1);
}
inline uint8_t char_at(int x, int y) {
    return char_at(machine().text, x, y);
}
inline uint8_t attr_at(int x, int y) {
    return attr_at(machine().text, x, y);
}
inline std::string text_at(int x, int y, int count) {
    return text_at(machine().text, x, y, count);
}
inline std::string row_text(int y, int x1 = 1, int x2 = 80) {
    return row_text(machine().text, y, x1, x2);
}

// True when every one of count cells from (x, y) has attribute a.
inline bool attrs_are(const TextScreen& t, int x, int y, int count, uint8_t a) {
    for (int i = 0; i < count; ++i)
        if (attr_at(t, x + i, y) != a) return false;
    return true;
}

// First and last row on which column x holds character c (0 when none).
inline std::pair<int, int> rows_with(const TextScreen& t, int x, uint8_t c) {
    int first = 0, last = 0;
    for (int y = 1; y <= 25; ++y)
        if (char_at(t, x, y) == c) {
            if (!first) first = y;
            last = y;
        }
    return {first, last};
}

// Columns x1..x2 of rows y1..y2 (1-based, inclusive), each row without its
// trailing blanks (the attribute block shows those cells).
inline std::string text_block(const TextScreen& t, int x1, int y1, int x2, int y2) {
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        for (int x = x1; x <= x2; ++x)
            row += utf8_of(cp437_unicode[t[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2)]]);
        out += '\n' + row.substr(0, row.find_last_not_of(' ') + 1);
    }
    return out;
}

// The attributes of the same cells; one missing from the key shows as '?'.
inline std::string attr_block(const TextScreen& t, int x1, int y1, int x2, int y2,
                              const std::map<uint8_t, char>& key) {
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        out += '\n';
        for (int x = x1; x <= x2; ++x) {
            auto it = key.find(t[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2 + 1)]);
            out += it == key.end() ? '?' : it->second;
        }
    }
    return out;
}

inline std::string text_block(int x1, int y1, int x2, int y2) {
    return text_block(machine().text, x1, y1, x2, y2);
}
inline std::string attr_block(int x1, int y1, int x2, int y2, const std::map<uint8_t, char>& key) {
    return attr_block(machine().text, x1, y1, x2, y2, key);
}
