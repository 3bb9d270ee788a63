// The page's PNG writer (no compression library in the browser) read back
// with libpng: every bit depth, odd widths, pictures larger than one stored
// block.
#include "services/png_stored.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "services/png.h"

namespace {

// The size and pixels hold good only when ok is true: a read that fails after the header leaves
// rgb already sized but width and height at 0.
struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Decoded decode(const std::vector<uint8_t>& bytes) {
    Decoded d;
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
    // The format is chosen between the two calls because PNG_IMAGE_SIZE depends on it: 5x3 in RGB
    // gives 45 bytes.
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 packs the rows without padding, so pixel i starts at rgb[3 * i].
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return d;
    d.ok = true;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

TEST(StoredPng, LibpngReadsBackEveryPixel) {
    struct Case {
        int width, height, colours;
    };
    // 1, 2, 4 and 8 bits; widths that end inside a byte; 720x350 at 8 bits
    // is more than one stored block of 65535 bytes.
    const Case cases[] = {{13, 7, 2}, {5, 3, 4}, {641, 9, 16}, {720, 350, 200}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << c.colours);
        IndexedImage img;
        img.width = c.width;
        img.height = c.height;
        // Even 200 entries stay below 0xFFFFFF, so the colours all differ and a wrong index shows
        // as a wrong colour.
        for (int i = 0; i < c.colours; ++i)
            img.palette.push_back(static_cast<uint32_t>(i * 0x010305 + 0x203040) & 0xFFFFFF);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                img.pixels.push_back(static_cast<uint8_t>((x * 7 + y * 3) % c.colours));
        std::vector<uint8_t> colormap;
        // Each 0xRRGGBB entry becomes three bytes: 0x213345 gives 0x21, 0x33, 0x45.
        for (uint32_t p : img.palette)
            colormap.insert(colormap.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        // The smallest PNG depth that holds every index; 13 pixels at 1 bit leave three bits of
        // the second byte unused.
        const int depth = c.colours <= 2 ? 1 : c.colours <= 4 ? 2 : c.colours <= 16 ? 4 : 8;
        const Decoded d = decode(encode_stored_png(img.width, img.height, img.pixels, colormap, depth));
        ASSERT_TRUE(d.ok);
        // The sizes must match before the loop, which indexes d.rgb by the source's pixel count.
        ASSERT_EQ(d.width, c.width);
        ASSERT_EQ(d.height, c.height);
        for (std::size_t i = 0; i < img.pixels.size(); ++i) {
            const uint32_t p = img.palette[img.pixels[i]];
            ASSERT_EQ(d.rgb[3 * i], uint8_t(p >> 16)) << "pixel " << i;
            ASSERT_EQ(d.rgb[3 * i + 1], uint8_t(p >> 8)) << "pixel " << i;
            ASSERT_EQ(d.rgb[3 * i + 2], uint8_t(p)) << "pixel " << i;
        }
    }
}

}  // namespace
