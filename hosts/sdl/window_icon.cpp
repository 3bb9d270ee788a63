/*
 * Decodes the PNG built into the program into 32-bit pixels with libpng's simplified API. Each
 * failure returns the icon still empty, with zero sizes.
 */
#include "hosts/sdl/window_icon.h"

#include <png.h>

#include <cstring>

#include "window_icon_png.h"

WindowIcon window_icon() {
    WindowIcon icon;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, window_icon_png, sizeof window_icon_png)) return icon;
    // Byte order B, G, R, A: 0xAARRGGBB words on a little-endian machine;
    // the other order on a big-endian one.
    const uint32_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    image.format = first == 1 ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    // Checked before the buffer is allocated, so it holds at most 1024 x 1024 pixels.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        return icon;
    }
    std::vector<uint32_t> px(static_cast<std::size_t>(image.width) * image.height);
    // The row stride counts bytes, four per pixel: 192 for a width of 48.
    if (!png_image_finish_read(&image, nullptr, px.data(), static_cast<png_int_32>(image.width * 4),
                               nullptr)) {
        png_image_free(&image);
        return icon;
    }
    // Filled in only after decoding succeeds, so sizes and pixels always agree.
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    icon.pixels = std::move(px);
    return icon;
}
