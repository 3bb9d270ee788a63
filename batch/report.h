// The numbers of the result screen as text for the command line: the
// headlines and the ranges panel, the same as JSON, and every traced point
// of the boundary as CSV.  Each function classifies P for itself; the
// program's current region is left alone.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime.h"

// One sample of one traced arc.  kind: "band" (the stable interval on the
// axis), "upper", "lower" (the arcs over the interval) or "bulge" (the four
// bulges of a wide region), as arc_kind_name gives them; arc counts the arcs
// of boundary_arcs from 1.
struct BoundarySample {
    int arc;
    const char* kind;
    Real80 t, x, y;
};

// The headline lines and the panel lines of the result screen, each ending
// in a newline: the first headline with P, the headline of the case, the
// label and value lines of the ranges and the largest ordinate.
std::string ranges_text(Real80 p);

// One JSON object with the case, the ranges, the largest ordinate, the plot
// window and the true extent of the region; P with the fewest digits that
// read back to it, the other numbers with 21 significant digits, zero
// always written as 0.
std::string ranges_json(Real80 p);

// Every point of every arc that the result screen traces, in drawing order:
// the header "arc,kind,t,x,y" and one line per sample.
std::string boundary_csv(Real80 p);

// The same samples as values: 101 per arc.
std::vector<BoundarySample> boundary_samples(Real80 p);

// A real as the numeric outputs write it: 21 significant digits, 0 for
// either zero.  A NaN or an infinity is a run-time error.
std::string number_text(Real80 v);

// The fewest significant digits (at most 21) that read back to the same
// 80-bit value; 0 for either zero.  A NaN or an infinity is a run-time error.
std::string shortest_real_text(Real80 v);
