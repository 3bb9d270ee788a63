// PC keyboard codes shared by the real hosts: the PC's own codes
// (platform/pckeys.h) and Unicode back to code page 437.
#pragma once

#include <cstdint>

#include "hosts/shared/cp437.h"
#include "platform/pckeys.h"

namespace pckey {

// Code page 437 byte of a Unicode character typed by the user, or -1.
// The control-range glyphs (U+263A ...) are not typed characters: they and
// the control characters themselves give -1.
inline int cp437_from_unicode(char32_t u) {
    if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
    if (u < 0x20 || u == 0x7F) return -1;
    for (int c = 0x80; c < 256; ++c)
        if (cp437_unicode[c] == u) return c;
    // Look-alikes a keyboard is more likely to type.
    switch (u) {
        case 0x03B2:
            return 0xE1;  // beta for sharp s
        case 0x03BC:
            return 0xE6;  // mu for micro
        case 0x2211:
            return 0xE4;  // n-ary sum for Sigma
        case 0x2126:
            return 0xEA;  // ohm for Omega
        case 0x2208:
            return 0xEE;  // element of for epsilon
        default:
            return -1;
    }
}

}  // namespace pckey
