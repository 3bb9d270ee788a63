// The graphic key bar and the printer dialog.
#include "program/graphics_screen/keybar.h"

#include "platform/graph.h"
#include "platform/int16.h"
#include "platform/messages.h"
#include "platform/module_state.h"
#include "program/graphics_screen/gstart.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/viewports/gprint.h"

// Draws a key bar and an alert box over the graphics screen and puts the covered pixels back
// afterwards. The pixels lie in gscreen_state, where a non-empty image marks a bar or box as
// shown. Drawing and removal both work out the corner from key_bar_state, so its measurements must
// not change in between. start_graphics has to run first, since it supplies the screen size and
// colours.
KeyBarState key_bar_state;
static const ModuleStateRegistration key_bar_registration{"key_bar_state", key_bar_state};

namespace {

// The two lines of the bar, drawn right-aligned at the same point: the key
// name falls into the blank start of the description.
const std::string key_line = "Esc         ";
// Both lines have 12 characters and end at the same point; a translation must keep that length and
// the four leading blanks, or Esc no longer fits before it.
const std::string description_line = "    - powrot";

// The bar runs from three line heights above the last row to one above it: with screen_max_y 479
// and height 8, from 455 to 471.
Int16 bar_top() {
    return gscreen_state.screen_max_y - 3 * key_bar_state.bar_line_height;
}

// Three bar characters of margin left of the text; the frame takes two of them, leaving one
// outside it.
Int16 dialog_left() {
    return key_bar_state.dialog_right - 3 * key_bar_state.bar_char_width - key_bar_state.dialog_text_width;
}
Int16 dialog_top() {
    return key_bar_state.dialog_base - gscreen_state.dialog_rows * key_bar_state.dialog_text_height;
}

}  // namespace

void show_key_bar() {
    setviewport(0, 0, gscreen_state.screen_max_x, gscreen_state.screen_max_y, true);
    // A bar still shown goes first, while bar_line_height is still the one it was drawn with;
    // otherwise its own pixels and text settings would be saved as the background.
    remove_key_bar();
    gettextsettings(key_bar_state.saved_text);
    key_bar_state.saved_colour = getcolor();
    key_bar_state.saved_background = getbkcolor();

    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    key_bar_state.bar_line_height = ck16(textheight("0j"));
    key_bar_state.bar_char_width = ck16(textwidth("M"));
    const std::string description = tr(description_line);
    const Int16 w = ck16(textwidth(description));

    const Int16 top = bar_top();
    const Int16 bottom = gscreen_state.screen_max_y - key_bar_state.bar_line_height;
    getimage(0, top, gscreen_state.screen_max_x, bottom, gscreen_state.key_bar_image);

    // Right-aligned text is centred by ending half its width past the middle: (639 + 96) / 2 =
    // 367.
    const Int16 tx = (gscreen_state.screen_max_x + w) / 2;
    const Int16 ty = gscreen_state.screen_max_y - round16(1.5L * key_bar_state.bar_line_height);
    setfillstyle(SOLID_FILL, gscreen_state.bar_fill_colour);
    bar(0, top, gscreen_state.screen_max_x, bottom);
    setcolor(gscreen_state.bar_key_colour);
    outtextxy(tx, ty, key_line);
    setcolor(gscreen_state.bar_text_colour);
    outtextxy(tx, ty, description);
}

void remove_key_bar() {
    if (gscreen_state.key_bar_image.empty()) return;
    putimage(0, bar_top(), gscreen_state.key_bar_image, COPY_PUT);
    // The swap frees the memory, which clear() need not do, and marks the bar as gone.
    std::vector<uint8_t>().swap(gscreen_state.key_bar_image);
    settextstyle(key_bar_state.saved_text.font, key_bar_state.saved_text.direction,
                 key_bar_state.saved_text.charsize);
    settextjustify(key_bar_state.saved_text.horiz, key_bar_state.saved_text.vert);
    setcolor(key_bar_state.saved_colour);
    setbkcolor(key_bar_state.saved_background);
}

void close_printer_dialog() {
    // Reverse order of drawing: the dialog's image was taken with the bar already on the screen.
    // remove_key_bar then also brings back the text settings and colours.
    if (!gscreen_state.dialog_image.empty()) {
        putimage(dialog_left(), dialog_top(), gscreen_state.dialog_image, COPY_PUT);
        std::vector<uint8_t>().swap(gscreen_state.dialog_image);
    }
    remove_key_bar();
}

void printer_failure_dialog(const std::string& message) {
    std::string text = cut(message, 80);
    // Read before show_key_bar, whose setviewport moves the current position to 0,0.
    int x = getx(), y = gety();
    show_key_bar();

    setcolor(gscreen_state.dialog_frame_colour);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, gscreen_state.dialog_text_size);
    // Measured after the dialog's text size is set, while the margins keep the bar's character
    // width.
    key_bar_state.dialog_text_width = ck16(textwidth(text));
    key_bar_state.dialog_text_height = ck16(textheight("0j"));
    const Int16 cw = key_bar_state.bar_char_width;

    key_bar_state.dialog_right = gscreen_state.screen_max_x - 4 * cw;
    key_bar_state.dialog_base = round16(gscreen_state.screen_max_y * 0.75L);

    // Valid only now that the right edge, base line and text size are stored.
    const Int16 x1 = dialog_left(), y1 = dialog_top();
    const Int16 x2 = key_bar_state.dialog_right + 3 * cw;
    const Int16 y2 = key_bar_state.dialog_base + 2 * key_bar_state.dialog_text_height;
    getimage(x1, y1, x2, y2, gscreen_state.dialog_image);
    setfillstyle(SOLID_FILL, gscreen_state.dialog_fill_colour);
    bar(x1, y1, x2, y2);

    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    rectangle(key_bar_state.dialog_right - 2 * cw - key_bar_state.dialog_text_width,
              key_bar_state.dialog_base - (gscreen_state.dialog_rows - 1) * key_bar_state.dialog_text_height,
              key_bar_state.dialog_right + 2 * cw,
              key_bar_state.dialog_base + key_bar_state.dialog_text_height);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);

    // Relies on the right and bottom justification set by show_key_bar: the text ends at
    // dialog_right and stands on dialog_base.
    outtextxy(key_bar_state.dialog_right, key_bar_state.dialog_base, text);
    wait_for_esc();
    close_printer_dialog();
    moveto(x, y);
    keys_state.key_code = '.';
}

void print_if_ready() {
    // Only status 1 prints. After the dialog nothing is printed, so another try takes a new call.
    if (printer_status() != 1)
        printer_failure_dialog(tr(" AWARIA DRUKARKI ? "));
    else
        print_graphics_screen();
    keys_state.key_code = '.';
}
