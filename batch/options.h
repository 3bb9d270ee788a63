// The command line: the platform and batch options, set aside from what the
// program itself reads (its first-argument rule).  The options are a table
// (options.cpp) and the batch tasks another (batch/task_table.cpp); the
// parser, the usage text and the messages read both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/command_line.h"
#include "batch/pvalues.h"

// Splits the arguments (argv[1..]) into our options and the program's own;
// false with a one-line message in error for a bad option or value.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& cl, std::string& error);

// The program runs on the headless host: asked for, or implied by --keys or
// --snapshot when no host is named.
bool runs_headless(const CommandLine& cl);
// The batch task writes through a loadable module (--gif: giflib, --figure: cairo).
bool task_uses_module(const CommandLine& cl);

// The files a batch task writes, as the output options name them ("-" the
// standard output), in the order of the option table: the option and the name.
struct NamedOutput {
    std::string_view option;
    std::string name;
};
std::vector<NamedOutput> output_names(const CommandLine& cl);

// The text of --help, in the current language.
std::string usage_text();

// The language --lang names among the arguments, before they are parsed (so
// that the messages of the parser are in it too); "" when none or an unknown
// one is named.
std::string lang_option(const std::vector<std::string>& args);
