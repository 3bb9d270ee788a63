// PNG pictures of the emulated screens: a palette PNG of the smallest bit
// depth that holds the palette (1, 2 or 4 bits for up to 2, 4 or 16
// entries, else 8), rows packed straight from the pixels and compressed
// once.
#include "services/png.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include "services/png_stored.h"  // no libpng or zlib in the browser

// libpng's names of the colour table, which the encoder fills either way.
using png_byte = uint8_t;
struct png_color {
    png_byte red, green, blue;
};
#else
#include <png.h>
#include <zlib.h>
#endif

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/machine.h"
#include "services/outfile.h"

#ifndef __EMSCRIPTEN__
// The header gives its default strategy as a plain number so that it need not include zlib.h; this
// stops the build if the numbers ever disagree with zlib's.
static_assert(Z_DEFAULT_STRATEGY == 0 && Z_RLE == 3, "PngCompression names zlib strategies by number");
#endif

namespace {

// CGA four-colour palettes of modes 0..3 (background black).
constexpr uint32_t cga_palettes[4][4] = {
    {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55},
    {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF},
    {0x000000, 0x00AA00, 0xAA0000, 0xAA5500},
    {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA},
};

constexpr uint32_t mono_palette[2] = {0x000000, 0xFFFFFF};

// The pixels of a picture as the encoder reads them.  A value beyond the
// palette is either refused (a picture built by the caller) or shown as the
// last entry (the screen memory, which the drawing keeps in range anyway).
struct PixelView {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;  // width * height bytes, row after row
    const uint32_t* palette = nullptr;
    std::size_t palette_size = 0;
    bool clamp = false;
};

#ifndef __EMSCRIPTEN__
// Handed to libpng twice, as the error pointer and as the write pointer, so both callbacks reach
// the same object on encode's stack.
struct Sink {
    std::vector<uint8_t>* out;
    char message[160];  // filled without allocating: libpng's error path must not throw
};

// libpng does not allow an error handler to return, so this one jumps back to the setjmp in
// encode. A message longer than the array is cut by snprintf.
void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    if (sink) std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "libpng failure");
    png_longjmp(png, 1);
}

// Without a handler of its own libpng would print its warnings to the standard error.
void on_warning(png_structp, png_const_charp) {}

// Appends each piece of the PNG to the output vector. A C++ exception must not travel through
// libpng's C frames, so bad_alloc is caught here and passed on as a libpng error, which jumps to
// encode.
void on_write(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory");  // never jumps out of a handler
}

// Nothing is buffered outside the vector, but the function has to exist: given a null pointer,
// libpng would use its default and treat the Sink as a FILE.
void on_flush(png_structp) {}

#endif

// PNG allows 1, 2, 4 or 8 bits for a palette index, so sizes between the steps round up: 3 entries
// take 2 bits, 17 take 8.
int bit_depth_for(std::size_t palette_size) {
    if (palette_size <= 2) return 1;
    if (palette_size <= 4) return 2;
    if (palette_size <= 16) return 4;
    return 8;
}

#ifndef __EMSCRIPTEN__
// Packs one row at the bit depth, the first pixel in the highest bits.
void pack_row(const uint8_t* src, int width, int depth, uint8_t top, bool clamp, uint8_t* dst) {
    // A row of 5 pixels at depth 2 has 4 pixels to a byte, so one full byte and one pixel left for
    // the partly filled byte.
    const int per_byte = 8 / depth;
    const int full = width / per_byte;
    auto px = [&](int i) -> unsigned {
        uint8_t v = src[i];
        return clamp && v > top ? top : v;
    };
    int i = 0;
    if (depth == 4) {
        for (int b = 0; b < full; ++b, i += 2) dst[b] = static_cast<uint8_t>(px(i) << 4 | px(i + 1));
    } else if (depth == 8) {
        for (int b = 0; b < full; ++b, ++i) dst[b] = static_cast<uint8_t>(px(i));
    } else {
        for (int b = 0; b < full; ++b) {
            unsigned v = 0;
            // Each pixel pushes the earlier ones up: 1, 2, 3, 0 at depth 2 become 01 10 11 00,
            // which is 0x6C.
            for (int k = 0; k < per_byte; ++k, ++i) v = v << depth | px(i);
            dst[b] = static_cast<uint8_t>(v);
        }
    }
    if (i < width) {  // the last, partly filled byte
        unsigned v = 0;
        int k = 0;
        for (; i < width; ++i, ++k) v = v << depth | px(i);
        // Moves the leftover pixels to the high end and leaves zero bits below. One pixel of value
        // 3 at depth 2 (k = 1) is shifted by 6 and gives 0xC0.
        dst[full] = static_cast<uint8_t>(v << (depth * (per_byte - k)));
    }
}
#endif

std::vector<uint8_t> encode(const PixelView& view, const PngCompression& how) {
    if (view.width <= 0 || view.height <= 0) throw std::runtime_error("PNG: empty picture");
    if (view.palette_size == 0 || view.palette_size > 256)
        throw std::runtime_error("PNG: palette needs 1 to 256 entries");
    // The size check above has to come first: a size of 0 would wrap to 255 here. 256 entries give
    // 255, the largest that fits.
    const uint8_t top = static_cast<uint8_t>(view.palette_size - 1);
    const std::size_t count = static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
    // Checked before anything is packed, since a value too wide for the depth would spill into the
    // bits of its neighbour in pack_row.
    if (!view.clamp)
        for (std::size_t i = 0; i < count; ++i)
            if (view.pixels[i] > top) throw std::runtime_error("PNG: pixel outside the palette");

    png_color colours[256];
    for (std::size_t i = 0; i < view.palette_size; ++i) {
        uint32_t c = view.palette[i];
        // The casts keep the low 8 bits of each shift, so 0xAA5500 becomes red 0xAA, green 0x55,
        // blue 0x00.
        colours[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                      static_cast<png_byte>(c)};
    }
    const int depth = bit_depth_for(view.palette_size);
    // Rounds up to whole bytes: 5 pixels at 2 bits are 10 bits, and (10 + 7) / 8 gives 2 bytes.
    const std::size_t row_bytes = (static_cast<std::size_t>(view.width) * depth + 7) / 8;
#ifdef __EMSCRIPTEN__
    (void)how;
    (void)row_bytes;
    std::vector<uint8_t> pixels(view.pixels, view.pixels + count);
    for (uint8_t& v : pixels)
        if (v > top) v = top;  // only a clamped view gets here with such values
    std::vector<uint8_t> colormap;
    for (std::size_t i = 0; i < view.palette_size; ++i)
        colormap.insert(colormap.end(), {colours[i].red, colours[i].green, colours[i].blue});
    return encode_stored_png(view.width, view.height, pixels, colormap, depth);
#else

    std::vector<uint8_t> out;
    // Only a first guess that saves reallocations; the vector grows past it when needed. A 640x350
    // screen reserves 14000 + 1024 bytes.
    out.reserve(count / 16 + 1024);
    std::vector<uint8_t> row(row_bytes);
    Sink sink{&out, "libpng failure"};

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (!png) throw std::runtime_error("PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("PNG: out of memory");
    }
    // Every libpng error from here on comes back to this line with a non-zero value. The vectors
    // and the sink are made before it, so the jump skips no destructor and the throw below
    // releases them. An object with a destructor must not be created between here and the end of
    // the libpng calls.
    if (setjmp(png_jmpbuf(png))) {
        // The message lives in the sink and not in libpng's memory, so it can still be read after
        // this.
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error(std::string("PNG: ") + sink.message);
    }
    png_set_write_fn(png, &sink, on_write, on_flush);
    png_set_compression_level(png, how.level);
    png_set_compression_strategy(png, how.strategy);
    png_set_compression_window_bits(png, how.window_bits);
    png_set_compression_mem_level(png, how.mem_level);
    // Palette indices are labels and not amounts, so differences between neighbours seldom
    // compress better than the indices themselves.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(view.width), static_cast<png_uint_32>(view.height),
                 depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_PLTE(png, info, colours, static_cast<int>(view.palette_size));
    // Writes what was set above ahead of the image data, so size, colour space and palette must
    // all be set by now.
    png_write_info(png, info);
    for (int y = 0; y < view.height; ++y) {
        // One row buffer serves the whole picture, as libpng has taken the row's bytes when
        // png_write_row returns.
        pack_row(view.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width), view.width,
                 depth, top, view.clamp, row.data());
        png_write_row(png, row.data());
    }
    // Ends the compressed stream and writes the closing chunk; without it the file would be
    // incomplete.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
#endif
}

// Fills view with pointers into g.fb and the constant palettes, copying nothing, so the view holds
// only while g.fb is neither changed nor resized. The size check guarantees that reading width *
// height bytes stays inside the buffer.
bool screen_view(const GraphicsState& g, PixelView& view) {
    if (!g.active || g.width <= 0 || g.height <= 0 ||
        g.fb.size() != static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height))
        return false;
    view.width = g.width;
    view.height = g.height;
    view.pixels = g.fb.data();
    view.clamp = true;
    if (g.colours <= 2) {
        view.palette = mono_palette;
        view.palette_size = 2;
    } else if (g.colours == 4) {
        // A mode outside 0..3 takes the first palette, which keeps the index inside the table.
        view.palette = cga_palettes[g.mode >= 0 && g.mode < 4 ? g.mode : 0];
        view.palette_size = 4;
    } else {
        view.palette = pc_colours.data();
        view.palette_size = pc_colours.size();
    }
    return true;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    return write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

}  // namespace

// The count is compared only for positive sizes, because a negative one would turn into a huge
// unsigned number; encode refuses empty pictures itself.
std::vector<uint8_t> encode_png(const IndexedImage& img, const PngCompression& how) {
    if (img.width > 0 && img.height > 0 &&
        img.pixels.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height))
        throw std::runtime_error("PNG: pixel count does not match the size");
    PixelView view{img.width, img.height, img.pixels.data(), img.palette.data(), img.palette.size(), false};
    return encode(view, how);
}

// The picture is encoded completely before the file is touched, so a bad picture leaves whatever
// was at path as it was.
bool write_png(const std::string& path, const IndexedImage& img, std::string& error) {
    std::vector<uint8_t> bytes;
    try {
        bytes = encode_png(img);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return false;
    }
    return write_bytes(path, bytes, error);
}

IndexedImage four_by_three(const IndexedImage& img, int n) {
    IndexedImage out;
    out.width = img.width * n;
    out.height = out.width * 3 / 4;
    out.palette = img.palette;
    // Must stand before the loops: it answers an empty picture with an empty one and keeps them
    // from reading rows that do not exist.
    if (img.width <= 0 || img.height <= 0) return IndexedImage{};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Scales the row down to the source, with the product in long long so that it cannot
        // overflow an int. From 200 rows to 240, row 239 reads 239 * 200 / 240 = 199, the last
        // one.
        const int sy = static_cast<int>(static_cast<long long>(y) * img.height / out.height);
        const uint8_t* row = img.pixels.data() + static_cast<std::size_t>(sy) * img.width;
        uint8_t* to = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) to[x] = row[x / n];
    }
    return out;
}

// Hands over the view's pointers but not its clamp flag: the values are those of g.fb, unchanged.
bool graphics_screen_pixels(const GraphicsState& g, ScreenPixels& out) {
    PixelView view;
    if (!screen_view(g, view)) return false;
    out = {view.width, view.height, view.pixels, view.palette, view.palette_size};
    return true;
}

IndexedImage graphics_screen_image() {
    return graphics_screen_image(machine().g);
}

IndexedImage graphics_screen_image(const GraphicsState& g) {
    IndexedImage img;
    PixelView view;
    if (!screen_view(g, view)) return img;
    img.width = view.width;
    img.height = view.height;
    img.palette.assign(view.palette, view.palette + view.palette_size);
    img.pixels.assign(view.pixels, view.pixels + static_cast<std::size_t>(view.width) * view.height);
    // Guard against stray values so the picture always encodes.
    const uint8_t top = static_cast<uint8_t>(view.palette_size - 1);
    // encode_png refuses values beyond the palette, unlike the direct path through
    // encode_graphics_screen, which clamps while packing.
    for (uint8_t& p : img.pixels) p = std::min(p, top);
    return img;
}

std::vector<uint8_t> encode_graphics_screen(const PngCompression& how) {
    PixelView view;
    if (!screen_view(machine().g, view)) return {};
    return encode(view, how);
}

bool write_graphics_screen_png(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    try {
        bytes = encode_graphics_screen();
    } catch (const std::runtime_error& e) {
        error = e.what();
        return false;
    }
    // Encoding a screen that is up yields at least the PNG header or throws, so an empty result
    // can only mean that no screen was there.
    if (bytes.empty()) {
        error = "no graphics screen to write";
        return false;
    }
    return write_bytes(path, bytes, error);
}
