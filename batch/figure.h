// --figure: the regions of several P drawn from the exact boundary curve,
// as an SVG, a PDF or a PNG.
#pragma once

#include <string>
#include <vector>

#include "batch/options.h"
#include "services/pictures.h"
#include "platform/runtime.h"

// The closed curves |R(z)| = 1 of P: z with R(z) = e^(i theta), theta over
// whole turns, n points per turn (one curve when the region is connected,
// two when it has two parts).
std::vector<std::vector<FigurePoint>> region_outlines(Real80 p, int n);

// Ticks at 1, 2 or 5 times a power of ten, four to eight over [lo, hi], 0 left
// out (the axes meet there).
std::vector<FigureTick> nice_ticks(double lo, double hi);

// The whole figure: regions, legend, intervals, ticks, and a window that
// holds every region.
FigureScene figure_scene(const std::vector<Real80>& ps);

// --figure; the exit status.
int run_figure_task(const CommandLine& cl);
