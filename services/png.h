// PNG pictures of the emulated screens (libpng).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GraphicsState;

// An indexed picture: one byte per pixel, palette entries 0xRRGGBB.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
};

// How the picture data is compressed (zlib level, strategy, window and memory level).  The
// defaults suit the screens of this program: large areas of one colour and
// thin lines.
struct PngCompression {
    int level = 1;
    int strategy = 0;  // Z_DEFAULT_STRATEGY: at level 1 as fast as run lengths alone, and a third smaller
    int window_bits = 15;
    int mem_level = 8;
};

// Encode to PNG bytes; throws std::runtime_error on a bad picture or a libpng failure.
std::vector<uint8_t> encode_png(const IndexedImage& img, const PngCompression& how = {});
// Write to a file (a temporary file renamed over the name when complete);
// false (and a message in error) when the file cannot be written.
bool write_png(const std::string& path, const IndexedImage& img, std::string& error);

// The picture as a 4:3 monitor shows it: width times n wide, three
// quarters of that high (640x350 becomes 640x480 for n = 1, 1280x960 for
// n = 2), each pixel the nearest of the screen's.
IndexedImage four_by_three(const IndexedImage& img, int n);

// The graphics screen's own pixels and palette, without a copy (valid while
// the screen is not changed); false when no graphics screen is up.  A pixel
// beyond the palette shows as the palette's last colour.
struct ScreenPixels {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;  // width * height palette indices, row after row
    const uint32_t* palette = nullptr;
    std::size_t palette_size = 0;
};
bool graphics_screen_pixels(const GraphicsState& g, ScreenPixels& out);

// The graphics screen as it is now (one PNG pixel per screen pixel, the 16 PC colours).
IndexedImage graphics_screen_image();
// The same of a given graphics state (a host's machine).
IndexedImage graphics_screen_image(const GraphicsState& g);
// The same picture encoded straight from the screen memory, without a copy;
// empty when no graphics screen is up.
std::vector<uint8_t> encode_graphics_screen(const PngCompression& how = {});
// The graphics screen as a PNG file; false (and a message in error) when
// there is no graphics screen or the file cannot be written.
bool write_graphics_screen_png(const std::string& path, std::string& error);
