// Graphics start-up: the driver file for the installed adapter, the
// directory that holds it, the whole-screen viewport, and (once per run) the
// screen's measurements and the colours of the graphic key bar and dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vports/vports.h"

inline constexpr int16_t graph_background = 0;  // background of the viewport colours at every start

extern bool first_graphics_start;
extern ViewportRecord* screen_viewport;
extern int16_t screen_max_x, screen_max_y;
extern int16_t dialog_text_size;
extern int16_t dialog_rows;
extern int16_t dialog_frame_colour;
extern int16_t dialog_fill_colour;
extern int16_t bar_key_colour;
extern int16_t bar_text_colour;
extern int16_t bar_fill_colour;

// A saved screen area (getimage); absent when empty.
extern std::vector<uint8_t> key_bar_image;
extern std::vector<uint8_t> dialog_image;

// Module start-up: first start pending, no saved images.
void init_gscreen();
void start_graphics();
void set_graph_background(int16_t colour);

// The directory in which start_graphics looks for a driver file (ending in "/").
std::string find_driver_dir(const std::string& file_name);
