// The entry points of the window module.
#include <SDL.h>

#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_host.h"

extern "C" Host* obravik_sdl_host(std::string& error) {
    return make_sdl_host(error).release();
}

extern "C" ToneOutput* obravik_sdl_tones(std::string& error) {
    // Sound only: SDL must leave the signals to the terminal host.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    auto out = std::make_unique<SquareWaveOutput>();
    if (!out->open(error, true)) return nullptr;
    return out.release();
}
