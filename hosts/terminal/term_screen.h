// What the terminal shows: the text screen as cells, the graphics screen as
// a picture (or as text and dots where no picture can be shown), the
// hardware cursor, a status line below the screen where there is room, and
// the request to be larger while the terminal is too small.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/cells.h"
#include "hosts/terminal/term_graphics.h"
#include "hosts/terminal/term_query.h"
#include "hosts/terminal/text_overlay.h"
#include "platform/machine.h"
#include "services/png.h"

// How the graphics screen is shown.
struct PictureChoice {
    GraphicsProtocol protocol = GraphicsProtocol::symbols;
    bool readable = true;  // no picture protocol: texts as text, the rest as dots
    DotCells dots = DotCells::braille;
};

// From the capabilities, what is built in and OBRAVIK_TERMINAL_GRAPHICS
// (sixel, kitty, symbols for the picture of symbols, text for text and dots).
PictureChoice choose_picture(const TermCapabilities& caps, const char* forced, const char* term);

// The message shown while the terminal is smaller than 80x24 (in the
// program's language), one line per element.
std::string too_small_message(int cols, int rows);

class TermScreen {
  public:
    TermScreen(ColourDepth depth, PictureChoice picture, const TermCapabilities& caps)
        : depth_(depth), picture_(picture), caps_(caps) {}

    // Reads the terminal's size; everything is drawn anew.
    void update_size();
    bool too_small() const { return too_small_; }
    const TermGeometry& geometry() const { return geometry_; }
    // The terminal shows something else now: the next draw writes everything.
    void invalidate();
    // A line for the row below the screen, when the terminal has one.
    void set_status(const std::string& text);

    // The bytes that bring the terminal to what m shows now.
    std::string draw(const Machine& m, bool blink_on);
    // What removes a picture that stays over the cells (kitty).
    std::string forget_picture();

  private:
    std::string draw_graphics(const Machine& m);
    std::string draw_text(const Machine& m, bool blink_on);
    std::string draw_status();

    ColourDepth depth_;
    PictureChoice picture_;
    TermCapabilities caps_;
    TermGeometry geometry_;
    bool too_small_ = false;
    int hidden_rows_ = 0;  // the text screen's first rows that the terminal has no room for
    bool message_shown_ = false, picture_shown_ = false, cleared_ = false, kitty_image_shown_ = false;
    IndexedImage shown_picture_;
    CellGrid grid_;
    bool cursor_shown_ = false;
    int cursor_col_ = -1, cursor_row_ = -1, cursor_shape_ = -1;
    std::string status_;
    bool status_shown_ = false, status_on_screen_ = false;
};
