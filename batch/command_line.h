// The command line as the parser leaves it: the platform and batch options
// and what is left for the program.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

struct BatchTask;

struct CommandLine {
    std::string host;  // "", "sdl", "terminal", "headless"
    Adapter adapter = Adapter::vga;
    bool printer_set = false;
    std::string printer;  // --printer TARGET
    bool keys_set = false;
    std::string keys;  // --keys SCRIPT (or the contents of --keys-file)
    std::string keys_file;
    std::string snapshot_dir;
    bool snapshot_set = false;
    const BatchTask* task = nullptr;  // the batch task; none for the program
    std::string p_text;               // the P of a batch task: one P, a range FROM:TO:COUNT or a list
    bool json = false;
    bool csv = false;  // --ranges ... --csv
    std::string png;   // --plot: a file or "-" (standard output); --figure: a file
    std::string print_to;
    std::string gif;       // --plot ... --gif FILE
    int delay_ms = 200;    // --delay MS between the frames of --gif
    std::string svg, pdf;  // --figure ... --svg FILE / --pdf FILE
    int dpi = 96;          // --figure ... --png FILE --dpi N
    int scale = 0;         // --plot ... --scale 4:3[xN]: the pictures N times 640x480; 0: as the screen
    int digits = 0;        // --digits N: significant digits of the numbers printed; 0: every digit
    int jobs = 0;          // --jobs N: threads making the values of a task; 0: the processors available
    std::vector<std::string> eigenvalues;  // --steps P LAMBDA...
    std::string eigenvalue_file;           // --steps P --eigenvalues FILE
    std::string matrix_file;               // --steps P --matrix FILE
    std::vector<std::string> marks;        // --figure ... --mark LAMBDA... (each may be a list a,b,...)
    std::string mark_h;                    // --figure ... --mark ... --h H
    std::string xlim, ylim;                // --figure ... --xlim A:B --ylim C:D
    std::string reference;                 // --figure ... --reference euler,second-order
    std::string lang;  // --lang LANG: a language with a catalogue; "": chosen from the environment
    bool mono = false;
    bool help = false, version = false;
    std::vector<std::string> program_args;  // what is left for the program (first-argument rule)
    std::vector<std::string_view> given;    // the options given, once each, as the table names them

    bool batch() const { return task != nullptr; }
    bool has(std::string_view option) const {
        return std::find(given.begin(), given.end(), option) != given.end();
    }
};
