// The real hosts as the front end builds them: the window from its module,
// the terminal host with or without this machine's loudspeaker.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

// nullptr and a one-line reason in error when no window opens here (no
// display, the window module or SDL2 is not installed, SDL fails).
std::unique_ptr<Host> open_window_host(std::string& error);

// True when OBRAVIK_LOCAL_TONES asks for the beeps on this machine's
// loudspeaker as well as the terminal's bell.
bool local_tones_asked();

// The terminal host; nullptr and the reason in error when the terminal cannot
// be used.  colour is false on a terminal without colours.
std::unique_ptr<Host> open_terminal_host(bool& colour, std::string& error);
