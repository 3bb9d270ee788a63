// The terminal host: the text screen as ANSI cells, the graphics screen as
// a picture, raw keys decoded into PC codes, the terminal restored on every
// way out.
#pragma once

#include <memory>
#include <string>

#include "hosts/shared/tone_output.h"
#include "platform/host.h"

// Why the terminal on standard input and output cannot be used (not a
// terminal, or one without cursor control such as TERM=dumb); "" when it can.
std::string terminal_unusable_reason();

// Takes the terminal on standard input and output; nullptr and the reason in
// error when it cannot.  colour is false on a terminal without colours.
// Every tone rings the terminal's bell; tones, when given, also plays the
// beeps on this machine.
std::unique_ptr<Host> make_terminal_host(bool& colour, std::string& error, std::unique_ptr<ToneOutput> tones);

// The bytes that set the terminal's title (control characters left out).
std::string title_bytes(const std::string& title);
