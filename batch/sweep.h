// --plot: the result screen of each P as a PNG (numbered files for several
// P), the byte stream that "D" prints, or the screens as an animated GIF.
#pragma once

#include <string>

#include "batch/command_line.h"
#include "platform/runtime.h"
#include "services/png.h"

// Most frames of one GIF.
constexpr int max_gif_frames = 10000;

// Draws the result screen of p on the graphics screen exactly as the
// program does after an entry of P (the modules already started), and gives
// the picture; the graphics screen is left again.
IndexedImage result_screen_picture(Real80 p);

// The name of the k-th picture (from 1) of n: "out.png" -> "out-001.png".
std::string numbered_name(const std::string& path, int k, int n);

struct TaskRun;

// --plot; the exit status.  Runs on the batch host that is set.
bool check_plot_options(const CommandLine& cl, std::string& error);
int run_plot_task(TaskRun& run);
