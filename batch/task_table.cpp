// The batch tasks.  A new task is a file of its own (its run function and
// the checks of its options) and one row here.
#include "batch/task_table.h"

#include "batch/command_line.h"
#include "batch/figure.h"
#include "batch/prange.h"
#include "batch/steps.h"
#include "batch/sweep.h"

const std::vector<BatchTask>& batch_tasks() {
    // clang-format off
    static const std::vector<BatchTask> rows = {
        {"--ranges", {"--json", "--csv", "--digits", "--jobs"}, false, nullptr, check_ranges_options, run_ranges_task,
         "  --ranges P [--json | --csv] [--digits N]\n"
         "                     the headlines and the ranges panel for P, the figures as\n"
         "                     JSON (an array for several P) or as a CSV table; --digits N\n"
         "                     prints N significant digits in place of every digit\n"
         "                       obravik --ranges 0.05:0.6:56 --csv\n"
         "      [--jobs N]     (--ranges, --boundary, --steps, --plot) the values made on\n"
         "                     N threads (default: every processor for 256 values or 8\n"
         "                     pictures and more); the output is the same\n"},
        {"--boundary", {"--digits", "--jobs"}, false, nullptr, nullptr, run_boundary_task,
         "  --boundary P       every traced point of the boundary as CSV (arc,kind,t,x,y)\n"
         "                       obravik --boundary 0.1 > boundary.csv\n"},
        {"--plot", {"--png", "--print-to", "--gif", "--delay", "--mono", "--scale", "--jobs"},
         false, [](const CommandLine& cl) { return cl.has("--gif"); }, check_plot_options, run_plot_task,
         "  --plot P --png FILE [--mono] [--print-to FILE] [--scale 4:3[xN]]\n"
         "                     the result screen as a PNG (FILE-001.png ... for several P),\n"
         "                     and the byte stream that \"D\" would print; --scale 4:3 as a\n"
         "                     4:3 monitor shows it (640x480, 4:3x2 1280x960)\n"
         "                       obravik --plot 0.3 --png result.png\n"
         "  --plot RANGE --gif FILE [--delay MS] [--mono] [--scale 4:3[xN]]\n"
         "                     the result screens as an animated GIF (200 ms a frame;\n"
         "                     0, or 20 ms and more)\n"
         "                       obravik --plot 0.05:0.6:56 --gif sweep.gif --delay 150\n"},
        {"--figure", {"--svg", "--pdf", "--png", "--dpi", "--mark", "--h", "--xlim", "--ylim", "--reference"},
         false, [](const CommandLine&) { return true; }, check_figure_options, run_figure_task,
         "  --figure P[,P...] [--svg FILE] [--pdf FILE] [--png FILE [--dpi N]]\n"
         "                     the regions drawn from the exact curve, for slides and papers\n"
         "                       obravik --figure 0.125,0.25,0.5,1 --svg regions.svg\n"
         "      [--mark LAMBDA... --h H]  the markers z = h lambda: green inside the first\n"
         "                     region, red outside (the region's exact test)\n"
         "      [--xlim A:B] [--ylim C:D]  the window (default: the whole regions)\n"
         "      [--reference euler,second-order]  the curves of Euler's method (P = 0)\n"
         "                     and of the second-order methods (P = 1/2), dashed\n"
         "                       obravik --figure 0.5 --mark -1 -10 -3+4i --h 0.2 --png m.png\n"},
        {"--steps", {"--json", "--eigenvalues", "--matrix", "--digits", "--jobs"}, true, nullptr, check_steps_options,
         run_steps_task,
         "  --steps P LAMBDA... [--eigenvalues FILE] [--matrix FILE] [--json] [--digits N]\n"
         "                     the stable step sizes h of eigenvalues written -2 -1+3i 4i\n"
         "                     (FILE: one per line, or two columns re im; # comments), or\n"
         "                     of the eigenvalues of a square matrix (one row a line,\n"
         "                     real or complex entries separated by blanks)\n"
         "                       obravik --steps 0.5 -1+3i -1-3i -100\n"},
    };
    // clang-format on
    return rows;
}

const BatchTask* find_batch_task(std::string_view option) {
    for (const BatchTask& t : batch_tasks())
        if (t.option == option) return &t;
    return nullptr;
}
