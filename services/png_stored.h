// A palette PNG written without a compression library: the image data in
// stored (uncompressed) deflate blocks.  The web build has no libpng; the
// pictures it writes are small and are compressed by the web server anyway.
#pragma once

#include <cstdint>
#include <vector>

// pixels: one palette index per pixel, row by row; colormap: 3 bytes per
// entry (1..256 entries); depth 1, 2, 4 or 8 bits per pixel.
std::vector<uint8_t> encode_stored_png(int width, int height, const std::vector<uint8_t>& pixels,
                                       const std::vector<uint8_t>& colormap, int depth);
