// A part of a text screen as a block of rows, to compare with a literal
// block in a test: the characters as UTF-8 (code page 437), and the
// attributes as one character per cell from a key the test gives.  Every row
// begins with a newline, so that a raw string literal starts on the line
// after its opening.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "hosts/shared/cp437.h"
#include "platform/machine.h"

using TextScreen = std::array<uint8_t, 4000>;

// Columns x1..x2 of rows y1..y2 (1-based, inclusive), each row without its
// trailing blanks (the attribute block shows those cells).
inline std::string text_block(const TextScreen& t, int x1, int y1, int x2, int y2) {
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        for (int x = x1; x <= x2; ++x) row += utf8_of(cp437_unicode[t[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2)]]);
        out += '\n' + row.substr(0, row.find_last_not_of(' ') + 1);
    }
    return out;
}

// The attributes of the same cells; one missing from the key shows as '?'.
inline std::string attr_block(const TextScreen& t, int x1, int y1, int x2, int y2, const std::map<uint8_t, char>& key) {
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

inline std::string text_block(int x1, int y1, int x2, int y2) { return text_block(machine().text, x1, y1, x2, y2); }
inline std::string attr_block(int x1, int y1, int x2, int y2, const std::map<uint8_t, char>& key) {
    return attr_block(machine().text, x1, y1, x2, y2, key);
}
