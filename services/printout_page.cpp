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

// The printer working through a stream: the head's position across, the
// paper's position down, the line spacing and the next byte.
class PrintRun {
  public:
    explicit PrintRun(const std::vector<uint8_t>& stream) : s_(stream) {}

    IndexedImage print() {
        while (i_ < s_.size()) {
            take(s_[i_++]);
            if (y_ > max_page_dots_down * down_per_dot) y_ = max_page_dots_down * down_per_dot;
            if (x_ > max_head_across) x_ = max_head_across;
        }
        return page_.image(y_);
    }

  private:
    // One byte: a command, a control character or a character printed.
    void take(uint8_t c) {
        switch (c) {
            case 0x1B:
                escape_command();
                break;
            case 0x0D:
                x_ = 0;
                break;
            case 0x0A:
                y_ += spacing_;
                x_ = 0;
                break;
            case 0x0C:
                y_ = (y_ / form_length + 1) * form_length;
                x_ = 0;
                break;
            case 0x08:
                x_ = std::max(0, x_ - char_advance);
                break;
            case 0x09:
                x_ = (x_ / (8 * char_advance) + 1) * (8 * char_advance);
                break;
            default:
                if (c >= 0x20 && c != 0x7F) character(c);
                break;
        }
    }

    // The next byte of a command, or -1 when the stream has ended.
    int arg() { return i_ < s_.size() ? s_[i_++] : -1; }

    // ESC and its command: the line spacings, a paper feed, the bit images;
    // other commands are not drawn.
    void escape_command() {
        if (i_ >= s_.size()) return;
        const uint8_t cmd = s_[i_++];
        switch (cmd) {
            case '3': {
                int a = arg();
                if (a >= 0) spacing_ = a;
                break;
            }
            case 'A': {
                int a = arg();
                if (a >= 0) spacing_ = 3 * a;
                break;
            }
            case 'J': {
                int a = arg();
                if (a >= 0) y_ += a;
                break;
            }
            case '2':
            case '@':
                spacing_ = 36;
                break;
            case '0':
                spacing_ = 27;
                break;
            case '1':
                spacing_ = 21;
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
                break;
        }
    }

    // count columns of needles at the density of mode m (fewer when the
    // stream ends first).
    void bit_image(int m, std::size_t count) {
        const int step = image_step(m);
        for (std::size_t k = 0; k < count && i_ < s_.size(); ++k, ++i_, x_ += step)
            page_.needles(x_, y_, s_[i_]);
    }

    // The 8x8 screen font squeezed into the 6 dots of a character cell; a
    // blank only moves the head.
    void character(uint8_t c) {
        if (c != ' ') {
            const uint8_t* g = font8x8_glyph(c);
            for (int row = 0; g && row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    if (g[row] & (0x80 >> col))
                        page_.dot(x_ + (col * 3 / 4) * across_per_dot, y_ + row * down_per_dot);
        }
        x_ += char_advance;
    }

    const std::vector<uint8_t>& s_;
    std::size_t i_ = 0;
    Page page_;
    int x_ = 0, y_ = 0;
    int spacing_ = 36;  // 1/6 inch at power-on
};

}  // namespace

IndexedImage render_printout(const std::vector<uint8_t>& s) {
    return PrintRun(s).print();
}
