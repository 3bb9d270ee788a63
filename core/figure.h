// A figure of the regions of several P: each region as its closed boundary
// curves |R(z)| = 1 from their exact parametrisation, a legend text, its
// stable real intervals, and the ticks and the window of the whole figure.
// The figure module draws it (SVG, PDF, PNG); world coordinates are
// z = x + iy, in doubles (the precision of a picture).
#pragma once

#include <string>
#include <vector>

#include "platform/runtime.h"

struct FigurePoint {
    double x = 0, y = 0;
};

struct FigureRegion {
    std::string label;                               // the legend text, "P = 0.25" (a true minus sign)
    std::string id;                                  // the group name in an SVG, "P_0.25"
    std::vector<std::vector<FigurePoint>> outlines;  // closed curves; the region is their inside
    std::vector<FigurePoint> intervals;              // stable real intervals: x = from, y = to
};

struct FigureTick {
    double at = 0;
    std::string label;
};

struct FigureScene {
    double x_min = -1, x_max = 1, y_min = -1, y_max = 1;  // the world window (equal scales)
    std::vector<FigureTick> x_ticks, y_ticks;
    std::vector<FigureRegion> regions;
};

// The closed curves |R(z)| = 1 of P: z with R(z) = e^(i theta), theta over
// whole turns, n points per turn (one curve when the region is connected,
// two when it has two parts).
std::vector<std::vector<FigurePoint>> region_outlines(Real80 p, int n);

// Ticks at 1, 2 or 5 times a power of ten, four to eight over [lo, hi], 0 left
// out (the axes meet there).
std::vector<FigureTick> nice_ticks(double lo, double hi);

// The whole figure: regions (2048 points per turn), legend, intervals,
// ticks, and a window that holds every region with a margin, between a wide
// strip and a square.  A floating-point fault of a region is its run-time
// error.
FigureScene figure_scene(const std::vector<Real80>& ps);
