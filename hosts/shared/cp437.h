// Code page 437, the character set of the PC screen, as Unicode and UTF-8,
// and the text screen as lines of UTF-8 and of attributes.
#pragma once

#include <string>

#include "platform/machine.h"

// Code page 437 to Unicode, all 256 entries (the control range as its glyphs).
extern const char32_t cp437_unicode[256];
std::string utf8_of(char32_t c);

// Text screen as 25 lines of UTF-8 (code page 437) and as hexadecimal attributes.
std::string text_screen_utf8(const Machine& m);
std::string text_screen_attrs(const Machine& m);
