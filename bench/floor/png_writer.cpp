// The least a process can do to write the result screen's picture: read
// the 640 x 350 screen (one palette index a byte, as the program holds it)
// and write it as a PNG with libpng, nothing else.  The whole-process
// benchmark compares the program's --plot with it, so the difference is what
// the program adds to the picture.
//
//   obravik-png-writer SCREEN.raw OUT.png [fast]
//
// "fast" compresses as the program does (zlib level 1, no row filter);
// without it libpng's defaults are used.
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: obravik-png-writer SCREEN.raw OUT.png [fast]\n");
        return 2;
    }
    constexpr int width = 640, height = 350;
    std::vector<unsigned char> screen(width * height);
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in || std::fread(screen.data(), 1, screen.size(), in) != screen.size()) {
        std::fprintf(stderr, "obravik-png-writer: cannot read %s\n", argv[1]);
        return 1;
    }
    std::fclose(in);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return 1;
    png_init_io(png, out);
    if (argc > 3 && std::strcmp(argv[3], "fast") == 0) {
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    static const unsigned rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = {static_cast<png_byte>(rgb[i] >> 16), static_cast<png_byte>(rgb[i] >> 8),
                      static_cast<png_byte>(rgb[i])};
    png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_set_packing(png);
    for (int y = 0; y < height; ++y) png_write_row(png, &screen[static_cast<std::size_t>(y) * width]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 ? 0 : 1;
}
