// PNG pictures: encoded with our writer, decoded again with libpng.
#include "services/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "graphics_fixture.h"

namespace {

// When decoding fails the size stays 0 and rgb stays empty, so the tests' checks on size fail
// instead of comparing pixels.
struct Decoded {
    int width = 0, height = 0, bit_depth = 0, colour_type = 0;
    std::vector<uint32_t> rgb;  // one 0xRRGGBB per pixel
};

Decoded decode(const std::vector<uint8_t>& bytes) {
    Decoded d;
    // The signature takes 8 bytes and the whole IHDR chunk 25 more, so the two bytes read below
    // exist.
    if (bytes.size() < 33) return d;
    // Depth and colour type are taken from the raw bytes because libpng is asked for plain RGB
    // below, which hides how the file stored its pixels.
    d.bit_depth = bytes[24];  // IHDR
    d.colour_type = bytes[25];
    png_image image;
    // libpng's simplified reader requires a zeroed structure with the version filled in before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
    // The format must be chosen between the two read calls: PNG_IMAGE_SIZE depends on it and gives
    // three bytes per pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) return d;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < buf.size(); i += 3)
        d.rgb.push_back(static_cast<uint32_t>(buf[i] << 16 | buf[i + 1] << 8 | buf[i + 2]));
    return d;
}

// Builds a picture whose palette entries all differ, since the low 16 bits are 0x0203 * i and that
// factor is odd; a wrong index therefore shows as a wrong colour. Entry 1 is 0x410203. The modulo
// keeps each pixel inside the palette, so colours must be 1 to 256.
IndexedImage sample(int w, int h, std::size_t colours) {
    IndexedImage img;
    img.width = w;
    img.height = h;
    for (std::size_t i = 0; i < colours; ++i)
        img.palette.push_back(static_cast<uint32_t>((0x010203 * i + 0x400000 * (i % 3)) & 0xFFFFFF));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixels.push_back(static_cast<uint8_t>((x * 7 + y * 3) % colours));
    return img;
}

TEST(Png, RoundTripAtEveryDepth) {
    struct Case {
        std::size_t colours;
        int depth;
    };
    // The writer is expected to pick the smallest depth that holds the palette: 16 colours fit in
    // 4 bits, 200 need 8. At 1 bit a row of 37 pixels ends 5 bits into its fifth byte.
    for (const Case c : {Case{2, 1}, Case{4, 2}, Case{16, 4}, Case{200, 8}}) {
        SCOPED_TRACE(c.colours);
        const IndexedImage img = sample(37, 11, c.colours);  // odd width: packed rows end mid-byte
        const Decoded d = decode(encode_png(img));
        EXPECT_EQ(d.colour_type, 3);  // palette
        EXPECT_EQ(d.bit_depth, c.depth);
        ASSERT_EQ(d.width, 37);
        ASSERT_EQ(d.height, 11);
        ASSERT_EQ(d.rgb.size(), img.pixels.size());
        for (std::size_t i = 0; i < img.pixels.size(); ++i)
            ASSERT_EQ(d.rgb[i], img.palette[img.pixels[i]]) << i;
    }
}

TEST(Png, BadPicturesThrow) {
    IndexedImage img = sample(4, 4, 16);
    // With 16 entries the last valid index is 15, so this is the first one out of range. The
    // sample is rebuilt before each later change, so each picture has a single defect.
    img.pixels[5] = 16;  // outside the palette
    EXPECT_THROW(encode_png(img), std::runtime_error);
    img = sample(4, 4, 16);
    img.pixels.pop_back();
    EXPECT_THROW(encode_png(img), std::runtime_error);
    EXPECT_THROW(encode_png(IndexedImage{}), std::runtime_error);
    img = sample(4, 4, 16);
    img.palette.clear();
    EXPECT_THROW(encode_png(img), std::runtime_error);
}

TEST(Png, WriteToAFile) {
    const std::string path = test_tmp("png") + "/picture.png";
    const IndexedImage img = sample(20, 10, 16);
    std::string error;
    ASSERT_TRUE(write_png(path, img, error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, encode_png(img));

    error.clear();
    // test_tmp creates only the png directory, so the path below it can't be opened.
    EXPECT_FALSE(write_png(test_tmp("png") + "/no/such/dir/picture.png", img, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    IndexedImage bad = img;
    bad.pixels[0] = 99;
    // encode_png throws for such a picture; write_png must turn that into false and a message.
    EXPECT_FALSE(write_png(path, bad, error));
    EXPECT_FALSE(error.empty());
}

TEST(Png, ScreenPicture) {
    reset_machine(Adapter::vga);
    // Without a graphics screen the result is an empty picture, not an exception.
    EXPECT_EQ(graphics_screen_image().width, 0);  // no graphics screen
    int d = VGA, m = VGAMED;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    ASSERT_EQ(graphresult(), grOk);
    setcolor(14);
    line(0, 0, 639, 349);
    setfillstyle(SOLID_FILL, 1);
    bar(100, 10, 120, 20);
    IndexedImage img = graphics_screen_image();
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 350);
    EXPECT_EQ(img.pixels, std::vector<uint8_t>(machine().g.fb.begin(), machine().g.fb.end()));
    ASSERT_EQ(img.palette.size(), 16u);
    EXPECT_TRUE(std::equal(img.palette.begin(), img.palette.end(), pc_colours.begin()));
    const Decoded dec = decode(encode_png(img));
    ASSERT_EQ(dec.rgb.size(), 640u * 350u);
    EXPECT_EQ(dec.rgb[0], pc_colours[14]);
    // Row 15, column 110 is inside the bar and clear of the line, which is near row 60 there.
    EXPECT_EQ(dec.rgb[15 * 640 + 110], pc_colours[1]);
    // The line has already moved to row 1 at x = 1 (349 / 639 rounds to 1), so (1,0) is still
    // background.
    EXPECT_EQ(dec.rgb[1], 0u);

    reset_machine(Adapter::herc);
    d = DETECT;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    putpixel(3, 3, 15);
    img = graphics_screen_image();
    EXPECT_EQ(img.width, 720);
    // The two-colour screen gives a palette of black and white only, so the pixel put with colour
    // 15 must come out as entry 1, white.
    EXPECT_EQ(img.palette, (std::vector<uint32_t>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(decode(encode_png(img)).rgb[3 * 720 + 3], 0xFFFFFFu);
    reset_machine();
}

}  // namespace
