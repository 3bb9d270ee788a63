// --figure: the regions of several P drawn from the exact boundary curve,
// as an SVG, a PDF or a PNG (the scene is the core's figure_scene).
#pragma once

#include "batch/command_line.h"
#include "core/figure.h"

// Reads the texts of --mark, --h, --xlim, --ylim and --reference; false with
// a message naming the option.
bool parse_figure_options(const CommandLine& cl, FigureOptions& options, std::string& error);

struct TaskRun;

// --figure; the exit status.
bool check_figure_options(const CommandLine& cl, std::string& error);
int run_figure_task(TaskRun& run);
