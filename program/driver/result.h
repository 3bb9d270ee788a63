// The result screen: headline boxes, the ranges panel, the plot with the
// traced boundary of the region and the key boxes.
#pragma once

#include <cstdint>
#include <string>

#include "core/region.h"
#include "program/plot/frame.h"
#include "program/plot/tracer.h"

// The result screen's state: its colours (the main driver sets them at
// start), the P it shows and where its last drawing put things.
struct ResultState {
    int16_t title_fill = 1;           // fill of the headline boxes: 1 in colour, 0 in monochrome
    int16_t axis_band_colour = 12;    // band over a stable real interval: 12 in colour, 0 in monochrome
    int16_t axis_band_thickness = 3;  // line thickness of the band: THICK_WIDTH

    // The headlines of the last drawing (result_panel's): P as the first
    // shows it (at most 20 characters), the first headline with it, and the
    // headline of the case.
    std::string p_text;
    std::string headline_text;
    std::string case_text;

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
    bool operator==(const ResultState&) const = default;
};
extern ResultState result_state;

// The region of the program: param_p is the value the entry shows (0.6 at
// start) and the rest the classification of the last P drawn.
extern RegionState current_region;

// Draws the whole result screen of a classified region.  Graphics mode must
// be on.
void draw_result_screen(const RegionState& region);

// The program's way to a result screen: classifies P into current_region
// (the floating-point faults cleared first), starts graphics and draws it.
void show_result_screen(Real80 p);

// The two headline boxes at (x, y) and (x, y + dy) with the given fill, and
// the panel headings "ZAKRESY" and "KLAWISZE" at their positions; the
// headlines are those of the last drawing.
void draw_result_titles(int16_t x, int16_t y, int16_t dy, int16_t fill);
