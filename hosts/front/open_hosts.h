// What the front end needs beyond the batch tasks and the headless host.
// Two front ends provide it:
//
//   open_hosts.cpp  the full executable: opens the window (its module) and
//                   the terminal host, loads the modules, runs everything;
//   hand_over.cpp   the batch executable: linked statically, so that a batch
//                   task starts in a fraction of the time; it runs the batch
//                   tasks and the headless host itself and hands every other
//                   run, unchanged, to the full executable beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "batch/options.h"
#include "platform/host.h"

// Hands the run to the full executable when this one cannot do it (exec:
// the same arguments and environment, so it does not return when that
// starts).  False when the run stays here; true with a one-line reason in
// error when it had to go but the full executable could not be started.
bool hands_over(const CommandLine& cl, char** argv, std::string& error);

// host_name is a host of this executable's (the real ones of its table, or
// headless); false with the message in error otherwise.
bool known_host(const std::string& host_name, std::string& error);

// The window or the terminal host, as host_name ("", "sdl", "terminal")
// asks; by default the window, else the terminal where it can be driven.
// text_mode becomes 7 on a terminal without colours.  nullptr and the whole
// one-line message in error when none can be used.
std::unique_ptr<Host> open_real_host(const std::string& host_name, uint8_t& text_mode, std::string& error);
