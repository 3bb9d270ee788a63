// The sixel picture module (libsixel).
#include <sixel.h>

#include <vector>

#include "hosts/terminal/pictures/pictures.h"

namespace {

// Called by libsixel with each piece of output; priv is the string given to sixel_output_new, and
// the pieces join up in it.
int append_output(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
}

}  // namespace

extern "C" bool obravik_sixel_picture(const IndexedImage& img, std::string& out) {
    // append_output only appends, so old content has to go first.
    out.clear();
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, append_output, &out, nullptr))) return false;
    int colours = static_cast<int>(img.palette.size());
    if (SIXEL_FAILED(sixel_dither_new(&dither, colours, nullptr))) {
        sixel_output_unref(output);
        return false;
    }
    std::vector<unsigned char> palette;
    for (uint32_t c : img.palette) {
        palette.push_back(static_cast<unsigned char>(c >> 16));
        palette.push_back(static_cast<unsigned char>(c >> 8));
        palette.push_back(static_cast<unsigned char>(c));
    }
    sixel_dither_set_palette(dither, palette.data());
    // Each pixel byte is a palette index, so the picture keeps its own colours and no new palette
    // is worked out.
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    std::vector<unsigned char> pixels(img.pixels.begin(), img.pixels.end());
    // The status is kept until both objects are released; after a failure out may hold part of a
    // picture.
    SIXELSTATUS st = sixel_encode(pixels.data(), img.width, img.height, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    return !SIXEL_FAILED(st);
}
