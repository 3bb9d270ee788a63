// The picture of the page that an 8-pin dot-matrix printer prints from a
// byte stream: text in the screen font, bit images at every density, line
// spacing, form feeds, back spaces and tabs.
#include "services/printout_page.h"

#include <algorithm>

#include "platform/graph.h"
#include "services/png.h"

namespace {

// Positions on the page: across in 1/720 inch (every density of the bit image
// modes falls on it), down in 1/216 inch (the unit of the line spacing).  The
// picture has 60 dots per inch across and 72 down, as the 8-pin head prints
// at single density; its needles are 1/72 inch apart.
constexpr int page_dots_across = 480;              // 8 inches
constexpr int across_per_dot = 12;                 // 1/720 inch per dot at 60 dpi
constexpr int down_per_dot = 3;                    // 1/216 inch per dot at 72 dpi
constexpr int char_advance = 72;                   // 10 characters per inch
constexpr int form_length = 11 * 216;              // an 11-inch form
constexpr int page_margin_dots = 36;               // half an inch above and below the printing
constexpr int max_page_dots_down = 100 * 11 * 72;  // a hundred forms
// The head never goes further right than this (far past the paper's edge):
// a line of endless characters or tabs stays within the picture's arithmetic.
constexpr int max_head_across = 1 << 24;

class Page {
  public:
    void dot(int x, int y) {  // x in 1/720 inch, y in 1/216 inch: the top needle's position
        int col = x / across_per_dot;
        int row = y / down_per_dot;
        if (x < 0 || col >= page_dots_across || row < 0 || row >= max_page_dots_down) return;
        if (static_cast<std::size_t>(row) >= rows_.size())
            rows_.resize(row + 1, std::vector<uint8_t>(page_dots_across));
        rows_[row][col] = 1;
    }
    void needles(int x, int y, uint8_t pins) {  // bit 7 is the top needle
        for (int b = 0; b < 8; ++b)
            if (pins & (0x80 >> b)) dot(x, y + b * down_per_dot);
    }
    IndexedImage image(int bottom) const {  // bottom: the paper's position at the end, 1/216 inch
        int used = std::max(static_cast<int>(rows_.size()), (bottom + down_per_dot - 1) / down_per_dot);
        used = std::min(used, max_page_dots_down);
        IndexedImage img;
        img.width = page_dots_across;
        img.height = used + 2 * page_margin_dots;
        img.palette = {0xFFFFFF, 0x000000};
        img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, 0);
        for (std::size_t r = 0; r < rows_.size(); ++r)
            std::copy(rows_[r].begin(), rows_[r].end(),
                      img.pixels.begin() + (r + page_margin_dots) * page_dots_across);
        return img;
    }

  private:
    std::vector<std::vector<uint8_t>> rows_;
};

// Column step of the bit image densities ESC * m, in 1/720 inch.
int image_step(int m) {
    switch (m) {
        case 0:
            return 12;  // 60 dpi
        case 1:
        case 2:
            return 6;  // 120 dpi
        case 3:
            return 3;  // 240 dpi
        case 4:
            return 9;  // 80 dpi
        case 5:
            return 10;  // 72 dpi
        case 6:
            return 8;  // 90 dpi
        default:
            return 12;
    }
}

}  // namespace

IndexedImage render_printout(const std::vector<uint8_t>& s) {
    Page page;
    int x = 0, y = 0, spacing = 36;  // 1/6 inch at power-on
    std::size_t i = 0, n = s.size();
    auto bit_image = [&](int m, std::size_t count) {
        int step = image_step(m);
        for (std::size_t k = 0; k < count && i < n; ++k, ++i, x += step) page.needles(x, y, s[i]);
    };
    while (i < n) {
        uint8_t c = s[i++];
        switch (c) {
            case 0x1B: {
                if (i >= n) break;
                uint8_t cmd = s[i++];
                auto arg = [&]() -> int { return i < n ? s[i++] : -1; };
                switch (cmd) {
                    case '3': {
                        int a = arg();
                        if (a >= 0) spacing = a;
                        break;
                    }
                    case 'A': {
                        int a = arg();
                        if (a >= 0) spacing = 3 * a;
                        break;
                    }
                    case 'J': {
                        int a = arg();
                        if (a >= 0) y += a;
                        break;
                    }
                    case '2':
                        spacing = 36;
                        break;
                    case '0':
                        spacing = 27;
                        break;
                    case '1':
                        spacing = 21;
                        break;
                    case '@':
                        spacing = 36;
                        break;
                    case '*': {
                        int m = arg(), lo = arg(), hi = arg();
                        if (hi >= 0) bit_image(m, static_cast<std::size_t>(lo + 256 * hi));
                        break;
                    }
                    case 'K':
                    case 'L':
                    case 'Y':
                    case 'Z': {
                        int lo = arg(), hi = arg();
                        int m = cmd == 'K' ? 0 : cmd == 'L' ? 1 : cmd == 'Y' ? 2 : 3;
                        if (hi >= 0) bit_image(m, static_cast<std::size_t>(lo + 256 * hi));
                        break;
                    }
                    default:
                        break;  // other commands are not drawn
                }
                break;
            }
            case 0x0D:
                x = 0;
                break;
            case 0x0A:
                y += spacing;
                x = 0;
                break;
            case 0x0C:
                y = (y / form_length + 1) * form_length;
                x = 0;
                break;
            case 0x08:
                x = std::max(0, x - char_advance);
                break;
            case 0x09:
                x = (x / (8 * char_advance) + 1) * (8 * char_advance);
                break;
            default:
                if (c >= 0x20 && c != 0x7F) {
                    if (c != ' ') {
                        // The 8x8 screen font squeezed into the 6 dots of a character cell.
                        const uint8_t* g = font8x8_glyph(c);
                        for (int row = 0; g && row < 8; ++row)
                            for (int col = 0; col < 8; ++col)
                                if (g[row] & (0x80 >> col))
                                    page.dot(x + (col * 3 / 4) * across_per_dot, y + row * down_per_dot);
                    }
                    x += char_advance;
                }
                break;
        }
        if (y > max_page_dots_down * down_per_dot) y = max_page_dots_down * down_per_dot;
        if (x > max_head_across) x = max_head_across;
    }
    return page.image(y);
}
