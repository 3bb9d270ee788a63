// The terminal host: the text screen as ANSI cells, the graphics screen as
// a picture, raw keys decoded into PC codes, the terminal restored on every
// way out.
#pragma once

#include <memory>
#include <string>

#include "hosts/shared/tone_output.h"
#include "platform/host.h"

// Takes the terminal on standard input and output; nullptr and the reason in
// error when it cannot.  colour is false on a terminal without colours.
// tones, when given, plays the beeps on this machine.
std::unique_ptr<Host> make_terminal_host(bool& colour, std::string& error, std::unique_ptr<ToneOutput> tones);
