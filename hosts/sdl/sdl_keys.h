// PC key codes of SDL key events (the window host).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

struct SdlKeyAction {
    enum Kind { none, key, swallow, ctrl_break, toggle_fullscreen, screenshot } kind = none;
    uint8_t ch = 0, scan = 0;  // for key: the character, or 0 and the second code
};

// What a key press means.  none: not a key of its own; the character it
// types arrives as text.  swallow: a chord that is no PC key; its text is
// dropped too.  Only the left Alt is Alt, so AltGr still types.
SdlKeyAction sdl_key_action(SDL_Keycode sym, uint16_t mod);

// The PC keys of a text input event (UTF-8): code page 437 characters with
// their scan codes; characters outside the code page are dropped.
std::vector<std::pair<uint8_t, uint8_t>> sdl_text_keys(const char* utf8);
