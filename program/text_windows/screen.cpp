// Text output straight into screen memory, the stack of saved screens,
// framed boxes, the yes/no dialog and the colour look of the text screens.
#include "program/text_windows/screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/int16.h"
#include "platform/key_journal.h"
#include "platform/messages.h"
#include "platform/module_state.h"
#include "platform/pckeys.h"
#include "platform/runtime.h"
#include "program/text_windows/keys.h"

ScreenState screen_state;
static const ModuleStateRegistration screen_registration{"screen_state", screen_state};

// Top-left, top-right, bottom-left, bottom-right, right side, left side, top
// line (and title separator), bottom line, right and left separator ends.
const uint8_t frame_styles[7][10] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xB3, 0xC4, 0xC4, 0xB4, 0xC3},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xBA, 0xC4, 0xC4, 0xB6, 0xC7},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xB3, 0xCD, 0xCD, 0xB5, 0xC6},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xBA, 0xCD, 0xCD, 0xB9, 0xCC},
    {0xDE, 0xDD, 0xDE, 0xDD, 0xDD, 0xDE, 0xDF, 0xDC, 0xDD, 0xDE},
    {0xDC, 0xDC, 0xDF, 0xDF, 0xDB, 0xDB, 0xDC, 0xDF, 0xDB, 0xDB},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
};

namespace {

constexpr int screen_bytes = 4000;
constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
constexpr std::size_t text_capacity = 80;
// The widest title a box can hold: the screen less the two frame columns.
constexpr std::size_t widest_title = screen_columns - 2;
// The longest question whose dialog still fits the screen.
constexpr std::size_t longest_question = 60;

static_assert(std::tuple_size_v<decltype(SavedScreen::image)> == screen_bytes);

void drop_all_entries() {
    screen_state.saved_screens.clear();
    screen_state.saved_screen_count = 0;
}

// Byte offset of cell (x, y); a cell outside the screen is a range error.
int cell_offset(int x, int y) {
    long offset = (static_cast<long>(y) - 1) * 160 + (static_cast<long>(x) - 1) * 2;
    if (offset < 0 || offset > screen_bytes - 2) run_error(rt_range_check, "screen cell");
    return static_cast<int>(offset);
}

// Clear a rectangle in the current console attribute through a console
// window; a rectangle that is empty or not on the screen clears nothing.
void clear_rectangle(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || y1 < 1 || x2 > screen_columns || y2 > screen_rows || x1 > x2 || y1 > y2) return;
    window(x1, y1, x2, y2);
    clrscr();
}

void put_char(int x, int y, uint8_t c) {
    write_at(ck16(x), ck16(y), std::string(1, static_cast<char>(c)));
}

}  // namespace

void init_text_toolkit() {
    screen_state.video_mode = static_cast<uint16_t>(lastmode());
    screen_state.is_mono = screen_state.video_mode == MONO;
    screen_state.start_option.clear();
    const auto& args = program_args();
    if (!args.empty()) {
        screen_state.start_option = cut(args[0], 4);
        if (!screen_state.is_mono && screen_state.start_option.size() >= 2 &&
            upcase_key(static_cast<uint8_t>(screen_state.start_option[1])) == 'M')
            screen_state.is_mono = true;
    }
    if (screen_state.is_mono) {
        screen_state.title_colours = 0x0007FFF7;
        screen_state.menu_colours = 0x0307F7F7;
        screen_state.help_colours = 0x70070000;
        screen_state.alert_colours = 0x0007F7F7;
    } else {
        screen_state.title_colours = 0x1003FF67;
        screen_state.menu_colours = 0x73F11140;
        screen_state.help_colours = 0x10717777;
        screen_state.alert_colours = 0x40F4FFFF;
    }
    screen_state.normal_background = 0;
    screen_state.normal_foreground = 15;
    if (!screen_state.is_mono) {
        textcolor(15);
        textbackground(0);
    }
    set_checkbreak(true);
    screen_state.cursor_visible = 0;
    drop_all_entries();
    screen_state.entry_colours = screen_state.menu_colours;
}

void set_cursor_visible(bool visible) {
    if (!visible)
        bios_set_cursor_shape(0x20, 0);
    else if (screen_state.video_mode == MONO)
        bios_set_cursor_shape(12, 13);
    else
        bios_set_cursor_shape(6, 7);
    screen_state.cursor_visible = visible ? 1 : 0;
}

void save_screen() {
    const Int16 count = Int16(screen_state.saved_screen_count) + 1;
    std::vector<SavedScreen>& stack = screen_state.saved_screens;
    try {
        stack.emplace_back();
    } catch (const std::bad_alloc&) {
        run_error(rt_heap_overflow, "save_screen");
    }
    SavedScreen& s = stack.back();
    std::memcpy(s.image.data(), screen_memory(), screen_bytes);
    s.cursor_x = static_cast<uint8_t>(wherex());
    s.cursor_y = static_cast<uint8_t>(wherey());
    s.win_min = windmin();
    s.win_max = windmax();
    s.attribute = textattr();
    screen_state.saved_screen_count = count;
}

void restore_screen() {
    std::vector<SavedScreen>& stack = screen_state.saved_screens;
    if (stack.empty()) return;  // nothing saved: nothing to bring back
    const SavedScreen& s = stack.back();
    std::memcpy(screen_memory(), s.image.data(), screen_bytes);
    window((s.win_min & 0xFF) + 1, (s.win_min >> 8) + 1, (s.win_max & 0xFF) + 1, (s.win_max >> 8) + 1);
    gotoxy(s.cursor_x, s.cursor_y);
    set_textattr(s.attribute);
    stack.pop_back();
    --screen_state.saved_screen_count;
}

void restore_all_screens() {
    while (!screen_state.saved_screens.empty()) restore_screen();
}

void renew_saved_screen() {
    restore_screen();
    save_screen();
}

void write_at(int16_t x, int16_t y, const std::string& text) {
    std::string t = cut(text, text_capacity);
    if (t.empty()) return;
    // Check the whole run first, so that a text that would leave the screen
    // writes nothing at all.
    int first = cell_offset(x, y);
    if (first + 2 * (static_cast<int>(t.size()) - 1) > screen_bytes - 2)
        run_error(rt_range_check, "write_at");
    uint8_t* mem = screen_memory();
    for (std::size_t i = 0; i < t.size(); ++i) mem[first + 2 * i] = static_cast<uint8_t>(t[i]);
}

void paint_attributes(int16_t x, int16_t y, int16_t count, int16_t attribute) {
    if (count <= 0) return;
    uint8_t a = ck8(attribute);
    int first = cell_offset(x, y);
    if (first + 2 * (count - 1) > screen_bytes - 2) run_error(rt_range_check, "paint_attributes");
    uint8_t* mem = screen_memory();
    for (int i = 0; i < count; ++i) mem[first + 2 * i + 1] = a;
}

void write_centred(const std::string& text, uint8_t y, uint8_t& x) {
    std::string t = cut(text, text_capacity);
    x = static_cast<uint8_t>((screen_columns - static_cast<int>(t.size())) / 2 + 1);
    write_at(x, y, t);
}

uint8_t title_band_height(const std::string& title1, const std::string& title2) {
    if (title1.empty() && title2.empty()) return 0;
    if (title1.empty() || title2.empty()) return 2;
    return 3;
}

void fit_span(int16_t width, int16_t& left, int16_t& right) {
    int d = width - (right - left - 1);
    if (d <= 0) return;
    int h = d / 2;
    int l = left - (d - h);
    int r = right + h;
    if (l < 1) {
        r += 1 - l;
        l = 1;
    } else if (r > screen_columns) {
        l -= r - screen_columns;
        r = screen_columns;
    }
    left = ck16(l);
    right = ck16(r);
}

void draw_box(const std::string& title1, const std::string& title2, BoxColours colours, int16_t left,
              int16_t right, int16_t top, int16_t bottom) {
    // A title wider than the screen is cut so that the box still fits.
    std::string t1 = cut(title1, widest_title);
    std::string t2 = cut(title2, widest_title);

    textbackground(static_cast<int>(colour_field(colours, 7) & 7));
    const uint8_t* fs = frame_styles[std::min(colour_field(colours, 6), 6u)];
    int band = title_band_height(t1, t2) + 1;
    // Columns asked for past the screen's edges are brought to the edges (a
    // message of 78 characters or more asks for columns 0 to 80): a frame
    // cell in column 0 or 81 would land on the neighbouring row, and a
    // rectangle off the screen could not be cleared.
    left = std::max<int16_t>(left, 1);
    right = std::min<int16_t>(right, screen_columns);
    fit_span(ck16(static_cast<long long>(std::max(t1.size(), t2.size()))), left, right);

    // The whole rectangle, frame included, takes the frame colour; then the
    // body and the title band get their own.
    textcolor(static_cast<int>(colour_field(colours, 3)));
    clear_rectangle(left, top, right, bottom);
    if (bottom - top > band) {
        textcolor(static_cast<int>(colour_field(colours, 0)));
        clear_rectangle(left + 1, top + band, right - 1, bottom - 1);
    }
    if (band > 1) {
        textcolor(static_cast<int>(colour_field(colours, 2)));
        clear_rectangle(left + 1, top + 1, right - 1, top + band - 2);
    }
    window(1, 1, screen_columns, screen_rows);

    // The frame: written characters keep the colours laid down above.
    int separator = top + band - 1;
    for (int row = top + 1; row <= bottom - 1; ++row) {
        put_char(left, row, fs[5]);
        put_char(right, row, fs[4]);
    }
    put_char(left, separator, fs[9]);
    put_char(right, separator, fs[8]);
    put_char(left, top, fs[0]);
    put_char(right, top, fs[1]);
    put_char(left, bottom, fs[2]);
    put_char(right, bottom, fs[3]);
    for (int col = left + 1; col <= right - 1; ++col) {
        put_char(col, top, fs[6]);
        put_char(col, separator, fs[6]);
        put_char(col, bottom, fs[7]);
    }

    if (!t1.empty()) write_at(ck16((left + right - static_cast<int>(t1.size()) + 2) / 2), ck16(top + 1), t1);
    if (!t2.empty())
        write_at(ck16((left + right - static_cast<int>(t2.size()) + 2) / 2), ck16(top + band - 2), t2);

    gotoxy(left + 1, top + band);
    textcolor(static_cast<int>(colour_field(colours, 0)));
}

int16_t ask_yes_no(const std::string& question, int16_t row, bool esc_disabled) {
    // A longer question would put the dialog off the screen.
    std::string q = cut(question, longest_question);
    save_screen();
    int16_t selection = 2;

    int16_t selected, plain, hot;
    if (screen_state.is_mono) {
        selected = 0x70;
        plain = 0x07;
        hot = 0x0F;
    } else {
        selected = 0x74;
        plain = 0x47;
        hot = 0x4F;
    }

    int L = static_cast<int>(q.size());
    int16_t left = ck16((62 - L) / 2);
    int16_t right = ck16(left + L + 18);
    draw_box("", "", screen_state.alert_colours, left, right, row, ck16(row + 2));

    int16_t line = ck16(row + 1);
    // The two answers in the language chosen, each at its place of the
    // Polish text, typed by their first letters.
    std::string answers = tr("    Tak    Nie  ");
    if (answers.size() != 16) answers = "    Tak    Nie  ";
    auto upper = [](int k) { return k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k; };
    const int yes_key = upper(static_cast<unsigned char>(answers[4]));
    const int no_key = upper(static_cast<unsigned char>(answers[11]));
    write_at(ck16(left + 2), line, q + answers);
    int16_t c = ck16(left + L + 3);
    paint_attributes(ck16(c + 9), line, 5, selected);
    paint_attributes(ck16(c + 3), line, 1, hot);
    paint_attributes(ck16(c + 4), line, 2, plain);
    gotoxy(c + 9, line);

    int16_t answer = selection;
    uint8_t key;
    const ChoiceLetters choosing({static_cast<char>(yes_key), static_cast<char>(no_key)});
    for (;;) {
        empty_type_ahead();
        key = readkey();
        if (key == 0) key = readkey();  // extended keys count by their second code

        if (key == pckey::right) {
            if (selection == 1) {
                selection = 2;
                paint_attributes(ck16(c + 2), line, 5, plain);
                paint_attributes(ck16(c + 3), line, 1, hot);
                paint_attributes(ck16(c + 9), line, 5, selected);
                gotoxy(c + 9, line);
            }
        } else if (key == pckey::left) {
            if (selection == 2) {
                selection = 1;
                paint_attributes(ck16(c + 2), line, 5, selected);
                gotoxy(c + 2, line);
                paint_attributes(ck16(c + 9), line, 5, plain);
                paint_attributes(ck16(c + 10), line, 1, hot);
            }
        }

        if (key == pckey::enter) {
            answer = selection;
        } else if (key == pckey::esc && !esc_disabled) {
            answer = 2;
        } else if (upper(key) == yes_key) {
            answer = 1;
            key = pckey::enter;
        } else if (upper(key) == no_key) {
            answer = 2;
            key = pckey::enter;
        }
        if (key == pckey::enter || (key == pckey::esc && !esc_disabled)) break;
    }

    restore_screen();
    return answer;
}
