/*
 * Turns the machine's state into the bytes that bring the terminal up to date, and leaves writing
 * them to the caller. A draw gives either the request for more room, or a picture or text cells
 * followed by the status line. Each part is compared with a record of what was last shown, so an
 * unchanged screen costs few bytes or none; the record holds only if the caller writes everything
 * returned, in order. update_size has to run before the first draw, because it supplies the
 * geometry, and it drops the record so that the next draw starts afresh.
 */
#include "hosts/terminal/term_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hosts/shared/cp437.h"
#include "hosts/shared/host_texts.h"

namespace {

// Terminal rows and columns count from 1, so callers holding zero-based positions add one.
std::string at(int row, int col) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// A terminal whose fonts have the quadrant blocks but no braille (the Linux console).
bool quadrants_only(const char* term) {
    // Only the first five characters count, so "linux-16color" matches too; a null term gives
    // false and thereby braille.
    return term && std::strncmp(term, "linux", 5) == 0;
}

}  // namespace

PictureChoice choose_picture(const TermCapabilities& caps, const char* forced, const char* term) {
    PictureChoice c;
    c.dots = quadrants_only(term) ? DotCells::quadrants : DotCells::braille;
    c.protocol = GraphicsProtocol::symbols;
    // Sixel wins when both protocols are reported; without sixel support built in, the choice
    // falls through to kitty.
    if (caps.sixel && sixel_built_in())
        c.protocol = GraphicsProtocol::sixel;
    else if (caps.kitty)
        c.protocol = GraphicsProtocol::kitty;
    bool mosaic = false;
    // An unknown value, or "sixel" where it is not built in, leaves the detected protocol in
    // place, while "kitty" is taken even if the terminal did not report it.
    if (forced) {
        std::string f = forced;
        if (f == "sixel" && sixel_built_in()) c.protocol = GraphicsProtocol::sixel;
        if (f == "kitty") c.protocol = GraphicsProtocol::kitty;
        if (f == "symbols" || f == "text") c.protocol = GraphicsProtocol::symbols;
        mosaic = f == "symbols" && symbols_built_in();
    }
    c.readable = c.protocol == GraphicsProtocol::symbols && !mosaic;
    return c;
}

std::string too_small_message(int cols, int rows) {
    // 80 and 24 must match the limits tested in update_size.
    return host_text::terminal_too_small(cols, rows, 80, 24);
}

void TermScreen::update_size() {
    struct winsize ws {};
    // If the size cannot be read, the previous columns, rows and cell size stay.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        geometry_.cols = ws.ws_col;
        geometry_.rows = ws.ws_row;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
            // Whole pixels only: 1280 pixels over 100 columns give a cell width of 12.
            geometry_.cell_w = ws.ws_xpixel / ws.ws_col;
            geometry_.cell_h = ws.ws_ypixel / ws.ws_row;
        } else {
            geometry_.cell_w = caps_.cell_w;
            geometry_.cell_h = caps_.cell_h;
        }
    }
    geometry_.sixel_max_w = caps_.sixel_max_w;
    geometry_.sixel_max_h = caps_.sixel_max_h;
    // 24 rows (xterm's, tmux's default) show the screen's rows 2-25: every
    // text screen leaves its first row blank or backdrop only.
    too_small_ = geometry_.cols < 80 || geometry_.rows < 24;
    hidden_rows_ = geometry_.rows < 25 ? 1 : 0;
    invalidate();
}

// kitty_image_shown_ and status_on_screen_ keep their values, because an old picture or status
// text may still need removing. The shape -1 equals neither 2 nor 4, so draw_text places the
// cursor again even if no cell changed.
void TermScreen::invalidate() {
    grid_.valid = false;
    picture_shown_ = false;
    message_shown_ = false;
    cleared_ = false;
    status_shown_ = false;
    cursor_shown_ = false;
    cursor_col_ = cursor_row_ = cursor_shape_ = -1;
}

void TermScreen::set_status(const std::string& text) {
    if (text == status_) return;
    status_ = text;
    status_shown_ = false;
}

std::string TermScreen::forget_picture() {
    if (!kitty_image_shown_) return {};
    kitty_image_shown_ = false;
    // q=2 keeps the terminal from replying; a reply would arrive among the typed keys.
    return "\x1b_Ga=d,q=2\x1b\\";
}

std::string TermScreen::draw(const Machine& m, bool blink_on) {
    std::string out;
    if (too_small_) {
        if (message_shown_) return out;
        out += forget_picture();
        out += "\x1b[0m\x1b[2J\x1b[?25l";
        std::string msg = too_small_message(geometry_.cols, geometry_.rows);
        std::vector<std::string> lines;
        // Runs up to and including msg.size(), so the text after the last newline becomes a line
        // too: "a\nb" gives s = 0, then 2, and ends at 4.
        for (std::size_t s = 0, nl; s <= msg.size(); s = nl + 1) {
            nl = msg.find('\n', s);
            if (nl == std::string::npos) nl = msg.size();
            lines.push_back(msg.substr(s, nl - s));
        }
        // Two lines on 20 rows start at (20 - 2) / 2 + 1 = 10.
        int row = std::max(1, (geometry_.rows - static_cast<int>(lines.size())) / 2 + 1);
        for (const std::string& l : lines) {
            std::string line = l.substr(0, static_cast<std::size_t>(std::max(1, geometry_.cols)));
            int col = std::max(1, (geometry_.cols - static_cast<int>(line.size())) / 2 + 1);
            if (row <= geometry_.rows) out += at(row++, col) + line;
        }
        message_shown_ = true;
        grid_.valid = false;
        picture_shown_ = false;
        status_shown_ = false;
        return out;
    }
    out += m.g.active ? draw_graphics(m) : draw_text(m, blink_on);
    // Comes last because either drawing may reset status_shown_, and the line must then be written
    // in the same draw.
    out += draw_status();
    return out;
}

std::string TermScreen::draw_graphics(const Machine& m) {
    IndexedImage img = graphics_screen_image(m.g);
    if (picture_shown_ && img.pixels == shown_picture_.pixels && img.width == shown_picture_.width &&
        img.palette == shown_picture_.palette)
        return {};
    std::string out = "\x1b[?25l";
    // The last row stays free for the status line where there is room.
    TermGeometry g = geometry_;
    if (g.rows > 25) --g.rows;
    if (picture_.readable) {
        out += forget_picture();
        PictureBox box = picture_box(g, GraphicsProtocol::symbols);
        // At least one cell per character of the 8-pixel font across and
        // one row per text line, more where the terminal is larger.
        int cols = std::min(g.cols, std::max(box.cols, m.g.width / 8));
        int rows = std::min(g.rows, std::max(box.rows, 25));
        // Centred: 80 columns on a terminal of 100 start at 1 + 20 / 2 = 11.
        int top = 1 + (g.rows - rows) / 2, left = 1 + (g.cols - cols) / 2;
        out += readable_picture(m.g, img.palette, depth_, cols, rows, top, left, picture_.dots);
    } else {
        out += graphics_picture(img, picture_.protocol, depth_, g);
        kitty_image_shown_ = picture_.protocol == GraphicsProtocol::kitty;
    }
    shown_picture_ = std::move(img);
    picture_shown_ = true;
    // The picture has overwritten the cells, so the grid no longer tells what is on the terminal.
    grid_.valid = false;
    cursor_shown_ = false;
    status_shown_ = false;
    return out;
}

std::string TermScreen::draw_text(const Machine& m, bool blink_on) {
    std::string out;
    if (picture_shown_ || !cleared_) {
        out += forget_picture();
        out += "\x1b[0m\x1b[2J";
        picture_shown_ = false;
        cleared_ = true;
        grid_.valid = false;
        status_shown_ = false;
    }
    std::string cells =
        render_cells(m.text.data(), m.video_mode, blink_on, grid_, depth_, 1 - hidden_rows_, 1, hidden_rows_);
    // The hardware cursor: at its place with its shape while it is visible.
    bool visible =
        !(m.cursor_start & 0x20) && m.cursor_col < 80 && m.cursor_row < 25 && m.cursor_row >= hidden_rows_;
    int shape = (m.cursor_start & 0x1F) <= 2 ? 2 : 4;  // steady block or underline
    // Writing cells moves the terminal's cursor, so any cell output means placing it again; it is
    // hidden first so that it does not flicker across the screen.
    if (!cells.empty() || visible != cursor_shown_ || m.cursor_col != cursor_col_ ||
        m.cursor_row != cursor_row_ || shape != cursor_shape_) {
        out += "\x1b[?25l" + cells;
        if (visible) {
            out += "\x1b[" + std::to_string(shape) + " q";
            out += at(m.cursor_row + 1 - hidden_rows_, m.cursor_col + 1);
            out += "\x1b[?25h";
        }
        cursor_shown_ = visible;
        cursor_col_ = m.cursor_col;
        cursor_row_ = m.cursor_row;
        cursor_shape_ = shape;
    }
    return out;
}

// The status line: the last row, when the terminal has rows below the 25 of
// the text screen (a picture leaves that row free).
std::string TermScreen::draw_status() {
    if (status_shown_ || geometry_.rows <= 25) return {};
    status_shown_ = true;
    // An empty status needs bytes only when earlier text has to be erased.
    if (status_.empty() && !status_on_screen_) return {};
    status_on_screen_ = !status_.empty();
    std::string line;
    std::size_t cells = 0;
    for (std::size_t i = 0; i < status_.size() && cells < static_cast<std::size_t>(geometry_.cols - 1); ++i) {
        line += status_[i];
        if ((static_cast<unsigned char>(status_[i]) & 0xC0) != 0x80) ++cells;
    }
    // ESC 7 and ESC 8 save and restore the cursor that draw_text has just placed. The literals are
    // split because "\x1b7" would be read as one longer hex escape.
    std::string out =
        "\x1b"
        "7" +
        at(geometry_.rows, 1) + "\x1b[0m\x1b[2K";
    if (!line.empty()) out += "\x1b[7m " + line + " \x1b[0m";
    out +=
        "\x1b"
        "8";
    return out;
}
