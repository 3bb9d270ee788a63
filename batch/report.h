// The numbers of the result screen as text for the command line: the
// headlines and the ranges panel, the same as JSON, and every traced point
// of the boundary as CSV.  The functions of P classify it for themselves;
// the program's current region is left alone.
#pragma once

#include <string>

#include "core/obravik_core.h"

// The headline lines and the panel lines of the result screen, each ending
// in a newline (result_panel(region).text()): the first headline with P, the
// headline of the case, the label and value lines of the ranges and the
// largest ordinate.
std::string ranges_text(const RegionState& region);
std::string ranges_text(Real80 p);

// One JSON object with the case, the ranges, the largest ordinate, the plot
// window and the true extent of the region; P with the fewest digits that
// read back to it, the other numbers with 21 significant digits, zero
// always written as 0.
std::string ranges_json(Real80 p);

// Every point of every arc that the result screen traces, in drawing order
// (boundary_samples): the header "arc,kind,t,x,y" and one line per sample.
std::string boundary_csv(Real80 p);
