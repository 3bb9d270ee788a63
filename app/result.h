// The result screen: headline boxes, the ranges panel, the plot with the
// traced boundary of the region and the key boxes.
#pragma once

#include <cstdint>
#include <string>

#include "plot/frame.h"
#include "plot/tracer.h"

// Colours of the result screen; the main driver sets them at start.
extern int16_t title_fill;           // fill of the headline boxes: 1 in colour, 0 in monochrome
extern int16_t axis_band_colour;     // band over a stable real interval: 12 in colour, 0 in monochrome
extern int16_t axis_band_thickness;  // 3 (thick line)

// P as shown in the first headline (at most 20 characters).
extern std::string p_text;

// Positions of the last drawing (box centres), used around a printout.
extern int16_t headline_x, headline_y, headline_dy;  // first headline box and the distance to the second
extern int16_t ranges_title_x, ranges_title_y;       // "ZAKRESY"
extern int16_t keys_title_x, keys_title_y;           // "KLAWISZE"
extern int16_t esc_box_x, esc_box_y;                 // the Esc key box

// Pixel rectangle of the plot (filled by the plot frame; clipped).
extern PlotViewport plot_view;
// The plot spans 1 % to 65 % of the width and 20 % to 99 % of the height.
extern FramePlacement frame_placement;

// Draws the whole result screen for current_region, which must hold the
// classification of its P.  Graphics mode must be on.
void draw_result_screen();

// The two headline boxes at (x, y) and (x, y + dy) with the given fill, and
// the panel headings "ZAKRESY" and "KLAWISZE" at their positions; the case
// headline is that of current_region.
void draw_result_titles(int16_t x, int16_t y, int16_t dy, int16_t fill);
