// The command line: the platform and batch options, set aside from what the
// program itself reads (its first-argument rule).
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"
struct CommandLine {
    std::string host;  // "", "sdl", "terminal", "headless"
    Adapter adapter = Adapter::vga;
    bool printer_set = false;
    std::string printer;  // --printer TARGET
    bool keys_set = false;
    std::string keys;  // --keys SCRIPT (or the contents of --keys-file)
    std::string keys_file;
    std::string snapshot_dir;
    enum class Task { program, ranges, boundary, plot, figure, steps } task = Task::program;
    std::string p_text;  // the P of a batch task: one P, a range FROM:TO:COUNT or a list
    bool json = false;
    bool csv = false;  // --ranges ... --csv
    std::string png;   // --plot: a file or "-" (standard output); --figure: a file
    std::string print_to;
    std::string gif;     // --plot ... --gif FILE
    int delay_ms = 200;  // --delay MS between the frames of --gif
    bool delay_set = false;
    std::string svg, pdf;  // --figure ... --svg FILE / --pdf FILE
    int dpi = 96;          // --figure ... --png FILE --dpi N
    bool dpi_set = false;
    std::vector<std::string> eigenvalues;  // --steps P LAMBDA...
    std::string eigenvalue_file;           // --steps P --eigenvalues FILE
    std::string matrix_file;               // --steps P --matrix FILE
    std::vector<std::string> marks;        // --figure ... --mark LAMBDA... (each may be a list a,b,...)
    std::string mark_h;                    // --figure ... --mark ... --h H
    std::string xlim, ylim;                // --figure ... --xlim A:B --ylim C:D
    std::string reference;                 // --figure ... --reference euler,second-order
    bool mono = false;
    bool help = false, version = false;
    std::vector<std::string> program_args;  // what is left for the program (first-argument rule)
};

// Splits the arguments (argv[1..]) into our options and the program's own;
// false with a one-line message in error for a bad option or value.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& cl, std::string& error);

// The program runs on the headless host: asked for, or implied by --keys or
// --snapshot when no host is named.
bool runs_headless(const CommandLine& cl);
// The batch task writes through a loadable module (--gif: giflib, --figure: cairo).
bool task_uses_module(const CommandLine& cl);

// Checks a P given on the command line exactly as the entry field would accept it.
bool parse_p_value(const std::string& text, long double& p, std::string& error);

// The text of --help.
std::string usage_text();
