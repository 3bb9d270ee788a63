// PC key codes of SDL key events (the window host), through the key table
// the hosts share.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/shared/key_table.h"

using SdlKeyAction = hostkey::KeyAction;

// What a key press means.  none: not a key of its own; the character it
// types arrives as text.  swallow: a chord that is no PC key; its text is
// dropped too.  Only the left Alt is Alt, so AltGr still types.
SdlKeyAction sdl_key_action(SDL_Keycode sym, uint16_t mod);

// The PC keys of a text input event (UTF-8): code page 437 characters with
// their scan codes; characters outside the code page are dropped.
std::vector<std::pair<uint8_t, uint8_t>> sdl_text_keys(const char* utf8);
