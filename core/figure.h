// A figure of the regions of several P: each region as its closed boundary
// curves |R(z)| = 1 from their exact parametrisation, a legend text, its
// stable real intervals, and the ticks and the window of the whole figure.
// The figure module draws it (SVG, PDF, PNG); world coordinates are
// z = x + iy, in doubles (the precision of a picture).
#pragma once

#include <string>
#include <vector>

#include "core/steps.h"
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

// A marker z = h lambda, inside the region of the figure's first P or not.
struct FigureMark {
    FigurePoint z;
    bool inside = false;
};

// A reference curve drawn dashed over the regions (Euler's circle, the
// second-order methods' curve), with its legend text.
struct FigureReference {
    std::string label;
    std::vector<std::vector<FigurePoint>> outlines;
};

struct FigureScene {
    double x_min = -1, x_max = 1, y_min = -1, y_max = 1;  // the world window (equal scales)
    std::vector<FigureTick> x_ticks, y_ticks;
    std::vector<FigureRegion> regions;
    std::vector<FigureReference> references;
    std::vector<FigureMark> marks;
    std::string marks_label;  // the legend's line for the markers, "z = h\u03bb, h = 0.2"
};

// What a figure shows beside its regions: markers z = h lambda (coloured by
// the exact test of the first P's region: h among the stable steps of
// lambda), reference curves, and a window of its own on either axis.
struct FigureOptions {
    std::vector<Eigenvalue> marks;
    Real80 h = 1;
    bool euler = false, second_order = false;  // P = 0, P = 1/2
    bool x_window = false, y_window = false;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// Whether z = h lambda lies in the region |R(z)| <= 1 of P: h is one of the
// stable step sizes of lambda (stable_steps), so a marker agrees with
// --steps to the last digit of h.
bool mark_inside(Real80 p, Eigenvalue lambda, Real80 h);

// The closed curves |R(z)| = 1 of P: z with R(z) = e^(i theta), theta over
// whole turns, n points per turn (one curve when the region is connected,
// two when it has two parts).
std::vector<std::vector<FigurePoint>> region_outlines(Real80 p, int n);

// Ticks at 1, 2 or 5 times a power of ten, four to eight over [lo, hi].
std::vector<FigureTick> nice_ticks(double lo, double hi);

// The whole figure: regions (2048 points per turn), legend, intervals,
// ticks, markers and reference curves, and a window that holds all of them
// with a margin, between a wide strip and a square, unless the options set
// it (an axis whose window is not set holds everything).  A floating-point
// fault of a region or a marker is its run-time error.
FigureScene figure_scene(const std::vector<Real80>& ps, const FigureOptions& options = {});
