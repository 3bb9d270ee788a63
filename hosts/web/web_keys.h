// PC key codes of the browser's key events, through the key table the
// window host uses for SDL's: the same keys give the same codes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hosts/shared/key_table.h"

// The PC keys of one keydown event.  key and code are the event's
// KeyboardEvent.key and .code.  A key that types gives the keys of its
// text; a chord of the table gives its PC key; a chord that is no PC key,
// or a key of no use here (Shift, CapsLock, a dead key), gives none.  kind
// tells the window host's own chords (full screen, screenshot) and
// Ctrl+Break, which have no keys.
struct WebKeys {
    hostkey::KeyAction::Kind kind = hostkey::KeyAction::none;
    std::vector<std::pair<uint8_t, uint8_t>> keys;
};
// The bits of the modifier word that the page sends with each key event
// (the page learns them from the host at its start: one source).
enum WebModBit : int {
    web_mod_ctrl = 1,
    web_mod_left_alt = 2,  // Alt that is not AltGr
    web_mod_any_alt = 4,   // Alt or AltGr
    web_mod_shift = 8,
    web_mod_num_lock = 16,
};
hostkey::Mods web_mods(int bits);

WebKeys web_key_event(const std::string& key, const std::string& code, const hostkey::Mods& mods);
