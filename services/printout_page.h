// The printed page of a printout, as a picture.
#pragma once

#include <cstdint>
#include <vector>

// The page that an 8-pin printer prints from this stream: 480 dots (8 inches)
// across at 60 dots per inch, 72 dots per inch down, half an inch of paper
// above and below; palette entry 0 white paper, 1 a black dot.
struct IndexedImage;  // platform/png.h
IndexedImage render_printout(const std::vector<uint8_t>& stream);
