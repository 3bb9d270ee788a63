// Graphics start-up: the driver file for the installed adapter, the
// directory that holds it, the whole-screen viewport, and (once per run) the
// screen's measurements and the colours of the graphic key bar and dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/int16.h"
#include "program/viewports/vports.h"

inline constexpr int16_t graph_background = 0;  // background of the viewport colours at every start

// State of the graphics start-up.
struct GraphicsScreenState {
    bool first_graphics_start = true;
    ViewportRecord* screen_viewport = nullptr;  // the whole-screen viewport of every start
    Int16 screen_max_x = 0, screen_max_y = 0;
    int16_t dialog_text_size = 1;
    Int16 dialog_rows = 3;
    int16_t dialog_frame_colour = 15;
    int16_t dialog_fill_colour = 4;
    int16_t bar_key_colour = 4;
    int16_t bar_text_colour = 0;
    int16_t bar_fill_colour = 7;
    // A saved screen area (getimage); absent when empty.
    std::vector<uint8_t> key_bar_image;
    std::vector<uint8_t> dialog_image;
    bool operator==(const GraphicsScreenState&) const = default;
};
extern GraphicsScreenState gscreen_state;

// Module start-up: first start pending, no saved images.
void init_gscreen();
void start_graphics();
void set_graph_background(int16_t colour);

// The directory in which start_graphics looks for a driver file (ending in "/").
std::string find_driver_dir(const std::string& file_name);
