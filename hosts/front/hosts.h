// Construction of the real hosts (each built as its own target when its
// libraries are present).
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

// nullptr and a message in error when the host cannot start here.
std::unique_ptr<Host> make_sdl_host(std::string& error);
std::unique_ptr<Host> make_terminal_host(bool& colour, std::string& error);
bool sdl_host_available();
