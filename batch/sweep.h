// --plot over several P: the result screens as an animated GIF, or one PNG
// per P; and the result screen of one P as PNG bytes.
#pragma once

#include <string>

#include "batch/options.h"
#include "services/png.h"
#include "platform/runtime.h"

// Most frames of one GIF.
constexpr int max_gif_frames = 10000;

// Draws the result screen of p on the graphics screen exactly as the
// program does after an entry of P (the modules already started), and gives
// the picture; the graphics screen is left again.
IndexedImage result_screen_picture(Real80 p);

// The picture as a PNG file, or on the standard output for "-".
bool write_picture_png(const std::string& path, const IndexedImage& img, std::string& error);

// The name of the k-th picture (from 1) of n: "out.png" -> "out-001.png".
std::string numbered_name(const std::string& path, int k, int n);

// --plot RANGE --gif FILE, --plot RANGE --png FILE; the exit status.  Runs
// on the batch host that is set.
int run_plot_sweep(const CommandLine& cl);
