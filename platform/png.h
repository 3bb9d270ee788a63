// PNG pictures of the emulated screens (libpng).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// An indexed picture: one byte per pixel, palette entries 0xRRGGBB.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
};

// Encode to PNG bytes; throws std::runtime_error on a libpng failure.
std::vector<uint8_t> encode_png(const IndexedImage& img);
// Write to a file; false (and a message in error) when the file cannot be written.
bool write_png(const std::string& path, const IndexedImage& img, std::string& error);

// The graphics screen as it is now (one PNG pixel per screen pixel, the 16 PC colours).
IndexedImage graphics_screen_image();
