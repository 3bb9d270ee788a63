// --figure: the regions of several P drawn from the exact boundary curve,
// as an SVG, a PDF or a PNG (the scene is the core's figure_scene).
#pragma once

#include "batch/options.h"

// --figure; the exit status.
int run_figure_task(const CommandLine& cl);
