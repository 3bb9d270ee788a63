// Text output straight into screen memory, the stack of saved screens,
// framed boxes and the yes/no dialog; the colour look of every text screen.
#pragma once

#include <cstdint>
#include <string>

using BoxColours = uint32_t;  // eight 4-bit fields, field 0 lowest

inline constexpr unsigned colour_field(uint32_t word, int field) { return (word >> (4 * field)) & 0xF; }

extern uint16_t video_mode;
extern bool is_mono;
extern std::string start_option;
extern uint16_t cursor_visible;
extern int16_t saved_screen_count;
extern uint16_t normal_background, normal_foreground;
extern BoxColours title_colours, menu_colours, entry_colours, help_colours, alert_colours;

extern const uint8_t frame_styles[7][10];

void init_text_toolkit();     // reads program_args() for the start option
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
void draw_box(const std::string& title1, const std::string& title2, BoxColours colours,
              int16_t left, int16_t right, int16_t top, int16_t bottom);
int16_t ask_yes_no(const std::string& question, int16_t row, bool esc_disabled);
