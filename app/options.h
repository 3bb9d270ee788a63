// The command line: the platform and batch options, set aside from what the
// program itself reads (its first-argument rule).
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"
struct CommandLine {
    std::string host;                 // "", "sdl", "terminal", "headless"
    Adapter adapter = Adapter::vga;
    bool printer_set = false;
    std::string printer;              // --printer TARGET
    bool keys_set = false;
    std::string keys;                 // --keys SCRIPT (or the contents of --keys-file)
    std::string keys_file;
    std::string snapshot_dir;
    enum class Task { program, ranges, boundary, plot } task = Task::program;
    std::string p_text;               // the P of a batch task
    bool json = false;
    std::string png;
    std::string print_to;
    bool mono = false;
    bool help = false, version = false;
    std::vector<std::string> program_args;  // what is left for the program (first-argument rule)
};

// Splits the arguments (argv[1..]) into our options and the program's own;
// false with a one-line message in error for a bad option or value.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& cl, std::string& error);

// Checks a P given on the command line exactly as the entry field would accept it.
bool parse_p_value(const std::string& text, long double& p, std::string& error);

// The text of --help.
std::string usage_text();
