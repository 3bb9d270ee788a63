// The result screen: headline boxes, the ranges panel, the plot with the
// traced boundary of the region and the key boxes.
#pragma once

#include <cstdint>
#include <string>

#include "program/plot/frame.h"
#include "program/plot/tracer.h"

// The result screen's state: its colours (the main driver sets them at
// start), the P it shows and where its last drawing put things.
struct ResultState {
    int16_t title_fill = 1;           // fill of the headline boxes: 1 in colour, 0 in monochrome
    int16_t axis_band_colour = 12;    // band over a stable real interval: 12 in colour, 0 in monochrome
    int16_t axis_band_thickness = 3;  // 3 (thick line)

    // P as shown in the first headline (at most 20 characters).
    std::string p_text;

    // Positions of the last drawing (box centres), used around a printout.
    int16_t headline_x = 0, headline_y = 0,
            headline_dy = 0;                         // first headline box and the distance to the second
    int16_t ranges_title_x = 0, ranges_title_y = 0;  // "ZAKRESY"
    int16_t keys_title_x = 0, keys_title_y = 0;      // "KLAWISZE"
    int16_t esc_box_x = 0, esc_box_y = 0;            // the Esc key box

    // Pixel rectangle of the plot (filled by the plot frame; clipped).
    PlotViewport plot_view{0, 0, 0, 0, true};
    // The plot spans 1 % to 65 % of the width and 20 % to 99 % of the height.
    FramePlacement frame_placement{0.01L, 0.65L, 0.99L, 0.2L};
};
extern ResultState result_state;

// Draws the whole result screen for current_region, which must hold the
// classification of its P.  Graphics mode must be on.
void draw_result_screen();

// The two headline boxes at (x, y) and (x, y + dy) with the given fill, and
// the panel headings "ZAKRESY" and "KLAWISZE" at their positions; the case
// headline is that of current_region.
void draw_result_titles(int16_t x, int16_t y, int16_t dy, int16_t fill);
