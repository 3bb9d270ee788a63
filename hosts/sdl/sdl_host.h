// The window host and its loudspeaker, and the entry points of the module
// that carries them (obravik-sdl.so, opened by the front end).
#pragma once

#include <memory>
#include <string>

#include "hosts/shared/tone_output.h"
#include "platform/host.h"

// nullptr and a message in error when no window can open here.
std::unique_ptr<Host> make_sdl_host(std::string& error);

extern "C" Host* obravik_sdl_host(std::string& error);
// The square-wave loudspeaker alone, for the terminal host; whatever the audio
// libraries print while they start is hidden.
extern "C" ToneOutput* obravik_sdl_tones(std::string& error);
