/*
 * Resets the machine first, then rebuilds a C-style argument vector from the parsed command line
 * and starts the modules one after another on top of both.
 */
#include "app/startup.h"

#include "app/options.h"

#include <string>
#include <vector>

#include "app/screens.h"
#include "gscreen/gstart.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "twindows/exitproc.h"
#include "twindows/screen.h"
#include "twindows/twindows.h"
#include "vports/vports.h"

void start_modules(const CommandLine& cl, uint8_t text_mode) {
    reset_machine(cl.adapter, text_mode);
    std::vector<std::string> args = cl.program_args;
    if (cl.mono) args.insert(args.begin(), "/m");  // the same as starting with /m
    std::vector<char*> argv;
    std::string self = "obravik";
    // argv holds pointers into self and args, so /m is inserted before any pointer is taken; a
    // later insert would move the strings.
    argv.push_back(self.data());
    for (auto& a : args) argv.push_back(a.data());
    set_program_args(static_cast<int>(argv.size()), argv.data());

    // The modules start once, in this order.
    init_text_toolkit();
    init_windows();
    machine().printer = make_printer_target(cl.printer_set ? cl.printer : std::string());
    init_vports_module();
    init_exit_handling();
    init_screens();
    init_gscreen();
}

