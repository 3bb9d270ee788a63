/*
 * Resets the machine, sets the program's arguments and then starts the modules, in that order, so
 * both are in place when the modules start.
 */
#include "batch/startup.h"

#include <string>
#include <vector>

#include "batch/command_line.h"
#include "platform/dos.h"
#include "services/printer_targets.h"

void start_modules(const CommandLine& cl, uint8_t text_mode) {
    reset_machine(cl.adapter, text_mode);
    std::vector<std::string> args = cl.program_args;
    if (cl.mono) args.insert(args.begin(), "/m");  // the same as starting with /m
    std::vector<char*> argv;
    std::string self = "obravik";
    argv.push_back(self.data());
    // argv points into the strings of args, so /m had to be inserted before this.
    for (auto& a : args) argv.push_back(a.data());
    set_program_args(static_cast<int>(argv.size()), argv.data());

    start_modules_through(make_printer_target(cl.printer_set ? cl.printer : std::string()));
}
