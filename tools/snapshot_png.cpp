// Turns text snapshots of the headless host (NNN.txt with NNN.attr) into
// pictures as the window shows them, for documentation:
//   obravik-snapshot-png DIR/NNN.txt OUT.png
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "hosts/shared/cp437.h"
#include "hosts/text_screen/text_render.h"
#include "platform/machine.h"
#include "services/png.h"

namespace {

// Next code point of a UTF-8 text.
char32_t next_code_point(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    // A longer sequence leaves fewer payload bits in its first byte, so the mask shrinks with it.
    // For E2 96 88, more is 2, the mask 0x0F gives 2, and the two following bytes add six bits
    // each: 0x2588.
    char32_t cp = c & (0x3F >> more);
    for (int k = 0; k < more && i < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

// Fails when the file has fewer than 25 lines; lines after the 25th are ignored.
bool read_lines(const std::string& path, std::string lines[25]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (int r = 0; r < 25; ++r)
        if (!std::getline(in, lines[r])) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: obravik-snapshot-png DIR/NNN.txt OUT.png\n";
        return 2;
    }
    std::string txt = argv[1];
    std::string attr = txt.substr(0, txt.size() - 4) + ".attr";
    std::string text[25], attrs[25];
    if (!read_lines(txt, text) || !read_lines(attr, attrs)) {
        std::cerr << "obravik-snapshot-png: cannot read " << txt << " and " << attr << "\n";
        return 2;
    }
    std::map<char32_t, uint8_t> to_cp437;
    // Counting down lets the lowest code win where several codes share one code point.
    for (int c = 255; c >= 0; --c) to_cp437[cp437_unicode[c]] = static_cast<uint8_t>(c);
    reset_machine();
    Machine& m = machine();
    m.cursor_start = 0x20;  // no cursor in the picture
    for (int r = 0; r < 25; ++r) {
        std::size_t i = 0;
        // i counts bytes and col counts cells, as one character may take several bytes. A short
        // line leaves its remaining cells as reset_machine set them.
        for (int col = 0; col < 80 && i < text[r].size(); ++col) {
            char32_t cp = next_code_point(text[r], i);
            auto it = to_cp437.find(cp);
            m.text[(r * 80 + col) * 2] = it == to_cp437.end() ? '?' : it->second;
            // Attributes are two hex digits per cell without separators: column 3 reads characters
            // 6 and 7, so the line needs at least 8. Each cell is a character byte followed by its
            // attribute byte.
            if (attrs[r].size() >= static_cast<std::size_t>(2 * col + 2))
                m.text[(r * 80 + col) * 2 + 1] =
                    static_cast<uint8_t>(std::stoi(attrs[r].substr(2 * col, 2), nullptr, 16));
        }
    }
    std::string error;
    if (!write_png(argv[2], render_text_screen(m, true), error)) {
        std::cerr << "obravik-snapshot-png: " << error << "\n";
        return 2;
    }
    return 0;
}
