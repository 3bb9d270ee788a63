// Text output straight into screen memory, the stack of saved screens,
// framed boxes and the yes/no dialog; the colour look of every text screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using BoxColours = uint32_t;  // eight 4-bit fields, field 0 lowest

inline constexpr unsigned colour_field(uint32_t word, int field) {
    return (word >> (4 * field)) & 0xF;
}

// A screen on the stack of saved screens: the screen memory, the cursor
// (relative to the window), the window and the text attribute.
struct SavedScreen {
    std::array<uint8_t, 4000> image{};
    uint8_t cursor_x = 0, cursor_y = 0;  // relative to the window
    uint16_t win_min = 0, win_max = 0;   // (row << 8) | column, 0-based
    uint8_t attribute = 0;
    bool operator==(const SavedScreen&) const = default;
};

// State of the text screen module.
struct ScreenState {
    uint16_t video_mode = 0;                 // the console's text mode at start-up
    bool is_mono = false;                    // monochrome display, or the start option asks for it
    std::string start_option;                // first argument, cut to 4 characters
    uint16_t cursor_visible = 0;             // 1 while the cursor is shown
    int16_t saved_screen_count = 0;          // entries on the screen stack
    std::vector<SavedScreen> saved_screens;  // the screen stack, the top last
    uint16_t normal_background = 0, normal_foreground = 15;
    BoxColours title_colours = 0, menu_colours = 0, entry_colours = 0, help_colours = 0, alert_colours = 0;
    bool operator==(const ScreenState&) const = default;
};
extern ScreenState screen_state;

extern const uint8_t frame_styles[7][10];

void init_text_toolkit();  // reads program_args() for the start option
void set_cursor_visible(bool visible);
void save_screen();
void restore_screen();
void restore_all_screens();
void renew_saved_screen();
void write_at(int16_t x, int16_t y, const std::string& text);
void paint_attributes(int16_t x, int16_t y, int16_t count, int16_t attribute);
void write_centred(const std::string& text, uint8_t y, uint8_t& x);
uint8_t title_band_height(const std::string& title1, const std::string& title2);
void fit_span(int16_t width, int16_t& left, int16_t& right);
void draw_box(const std::string& title1, const std::string& title2, BoxColours colours, int16_t left,
              int16_t right, int16_t top, int16_t bottom);
int16_t ask_yes_no(const std::string& question, int16_t row, bool esc_disabled);
