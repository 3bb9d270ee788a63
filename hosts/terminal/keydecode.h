// Terminal input to PC keys: the byte sequences of xterm, tmux, VTE, the
// kitty keyboard protocol (CSI u), xterm's modifyOtherKeys and the Linux
// console, decoded into (character, scan code) pairs of the PC keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

using PcKey = std::pair<uint8_t, uint8_t>;  // character, scan code; character 0: an extended key

struct KeyDecodeOptions {
    // The terminal's Backspace sends DEL (0x7F) and Ctrl+Backspace sends 0x08
    // (xterm, VTE, tmux); false for the opposite convention (erase is ^H).
    bool backspace_sends_del = true;
};

struct KeyDecodeResult {
    std::size_t consumed = 0;  // bytes used; 0: an incomplete sequence, more bytes are needed
    std::vector<PcKey> keys;   // the keys they make (none for replies and unknown sequences)
};

// Decodes the key at the front of bytes.  With timed_out (no more bytes came
// within the escape timeout) an incomplete sequence is decided: a lone ESC
// is the Esc key, a cut character is dropped.
KeyDecodeResult decode_key(std::string_view bytes, bool timed_out, const KeyDecodeOptions& options = {});

// Every key of a complete input (tests, and input known to be whole).
std::vector<PcKey> decode_all(std::string_view bytes, const KeyDecodeOptions& options = {});
