// PNG pictures of the emulated screens, written with libpng's simplified
// interface: a palette PNG whose bit depth libpng picks from the palette size
// (1, 2 or 4 bits for up to 2, 4 or 16 entries, else 8).
#include "platform/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/machine.h"

namespace {

// CGA four-colour palettes of modes 0..3 (background black).
constexpr uint32_t cga_palettes[4][4] = {
    {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55},
    {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF},
    {0x000000, 0x00AA00, 0xAA0000, 0xAA5500},
    {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA},
};

}  // namespace

// Inconsistent sizes or indices throw before libpng reads the buffers. libpng then writes twice:
// once to learn the byte count, once into a vector of that size.
std::vector<uint8_t> encode_png(const IndexedImage& img) {
    if (img.width <= 0 || img.height <= 0) throw std::runtime_error("PNG: empty picture");
    // Both factors are widened before the product: 50000 x 50000 is 2500000000, which does not fit
    // a 32-bit int.
    const std::size_t count = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
    if (img.pixels.size() != count) throw std::runtime_error("PNG: pixel count does not match the size");
    if (img.palette.empty() || img.palette.size() > 256) throw std::runtime_error("PNG: palette needs 1 to 256 entries");
    for (uint8_t p : img.pixels)
        if (p >= img.palette.size()) throw std::runtime_error("PNG: pixel outside the palette");

    std::vector<uint8_t> colormap;
    colormap.reserve(img.palette.size() * 3);
    // The bytes go out in the order the RGB colour map expects: 0xFF5555 gives FF, 55, 55.
    for (uint32_t c : img.palette) {
        colormap.push_back(static_cast<uint8_t>(c >> 16));
        colormap.push_back(static_cast<uint8_t>(c >> 8));
        colormap.push_back(static_cast<uint8_t>(c));
    }

    png_image image;
    // libpng's simplified interface needs its opaque pointer null at the start, so the struct is
    // zeroed before the version and the fields are set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(img.palette.size());

    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the bytes needed in size. The stride equals the
    // width, since a pixel is one byte and the rows follow without padding.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.pixels.data(), img.width, colormap.data())) {
        std::string msg = image.message;
        png_image_free(&image);
        throw std::runtime_error("PNG: " + msg);
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.pixels.data(), img.width, colormap.data())) {
        std::string msg = image.message;
        png_image_free(&image);
        throw std::runtime_error("PNG: " + msg);
    }
    out.resize(size);
    return out;
}

bool write_png(const std::string& path, const IndexedImage& img, std::string& error) {
    std::vector<uint8_t> bytes;
    try {
        bytes = encode_png(img);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose may overwrite errno, so the value after fwrite is kept for the message of a short
    // write.
    const int write_errno = errno;
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here
    // although fwrite took them all.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = path + ": " + std::strerror(written ? errno : write_errno);
        // A partly written picture is not left behind.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

IndexedImage graphics_screen_image() {
    const GraphicsState& g = machine().g;
    IndexedImage img;
    // Without an active screen, or with a buffer that does not match its size, the result stays 0
    // x 0, which encode_png rejects as an empty picture.
    if (!g.active || g.width <= 0 || g.height <= 0 ||
        g.fb.size() != static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height))
        return img;
    img.width = g.width;
    img.height = g.height;
    img.pixels = g.fb;
    if (g.colours <= 2) {
        img.palette = {0x000000, 0xFFFFFF};
    } else if (g.colours == 4) {
        const int m = g.mode >= 0 && g.mode < 4 ? g.mode : 0;
        img.palette.assign(std::begin(cga_palettes[m]), std::end(cga_palettes[m]));
    } else {
        img.palette.assign(pc_colours.begin(), pc_colours.end());
    }
    // Guard against stray values so the picture always encodes.
    const uint8_t top = static_cast<uint8_t>(img.palette.size() - 1);
    // The four-colour palette gives top = 3, so a stored 7 becomes 3; encode_png would throw on
    // it.
    for (uint8_t& p : img.pixels)
        if (p > top) p = top;
    return img;
}
