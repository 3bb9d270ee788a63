// imagesize, getimage and putimage.
#include <gtest/gtest.h>

#include <limits>

#include "graphics_fixture.h"

namespace {

using Images = Screen;

// The size is a 4-byte header plus, for each row and plane, the width rounded up to whole bytes.
// 16 colours take four planes, so 640 x 175 needs 4 + 4 * 80 * 175 = 56004 bytes.
TEST_F(Images, SizeRule) {
    EXPECT_EQ(imagesize(0, 0, 639, 174), 4u + 4u * 80u * 175u);  // half a 640 x 350 screen fits
    EXPECT_EQ(imagesize(0, 175, 639, 349), 4u + 4u * 80u * 175u);
    EXPECT_EQ(imagesize(0, 0, 639, 239), 0u);  // half a 640 x 480 screen does not
    EXPECT_EQ(imagesize(0, 0, 0, 0), 4u + 4u);
    // 10 columns take 2 bytes per plane and row, over 4 rows: 36 bytes.
    EXPECT_EQ(imagesize(9, 3, 0, 0), 4u + 4u * 2u * 4u);  // corners in any order
    EXPECT_EQ(imagesize(0, 325, 639, 341), 4u + 4u * 80u * 17u);
    // 65536 bytes and more give 0.
    EXPECT_EQ(imagesize(0, 0, 7, 16381), 4u + 4u * 16382u);
    // The header counts towards the limit: 16382 rows make 65532 bytes, while one more row makes
    // exactly 65536.
    EXPECT_EQ(imagesize(0, 0, 7, 16382), 0u);
    EXPECT_EQ(imagesize(-32768, -32768, 32767, 32767), 0u);
    // The width here is 2^32, more than an int or a 32-bit unsigned can hold, so the size has to
    // be worked out in a wider type.
    EXPECT_EQ(imagesize(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                        std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
              0u);

    reset_machine(Adapter::herc);
    int d = DETECT, m = 0;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    EXPECT_EQ(imagesize(0, 0, 719, 347), 4u + 90u * 348u);  // one plane in two colours
}

TEST_F(Images, RoundTrip) {
    // One column for each colour, so all four planes carry data; colour i stands in column 20 + i.
    for (int i = 0; i < 16; ++i) {
        setcolor(i);
        line(20 + i, 30, 20 + i, 60);
    }
    setcolor(9);
    outtextxy(15, 40, "Esc");
    std::vector<uint8_t> img;
    // 37 columns, not a multiple of 8, so the last byte of each row is only partly used.
    getimage(15, 30, 51, 60, img);
    EXPECT_EQ(img.size(), imagesize(15, 30, 51, 60));
    std::vector<uint8_t> before;
    for (int y = 30; y <= 60; ++y)
        for (int x = 15; x <= 51; ++x) before.push_back(fb_at(x, y));

    // Painting over the source first makes sure the pixels compared below come from putimage.
    setfillstyle(SOLID_FILL, 5);
    bar(0, 0, 200, 200);
    putimage(15, 30, img, COPY_PUT);
    std::vector<uint8_t> after;
    for (int y = 30; y <= 60; ++y)
        for (int x = 15; x <= 51; ++x) after.push_back(fb_at(x, y));
    EXPECT_EQ(after, before);
    EXPECT_EQ(fb_at(14, 30), 5);  // nothing outside the rectangle changes
    EXPECT_EQ(fb_at(52, 60), 5);

    // Put elsewhere, relative to the viewport.
    cleardevice();
    setviewport(300, 100, 639, 349, true);
    putimage(10, 20, img, COPY_PUT);
    // Image column 5 was x = 20, colour 0; seven columns further is colour 7. The viewport puts
    // the image's corner at (310,120).
    EXPECT_EQ(fb_at(310 + 5, 120), 0);
    EXPECT_EQ(fb_at(310 + 5 + 7, 120), 7);
    // getimage is relative to the viewport too.
    std::vector<uint8_t> again;
    getimage(10, 20, 46, 50, again);
    EXPECT_EQ(again, img);
}

TEST_F(Images, PutOperationsAndClipping) {
    putpixel(0, 0, 12);
    putpixel(1, 0, 3);
    std::vector<uint8_t> img;
    getimage(0, 0, 1, 0, img);
    putpixel(10, 10, 5);
    putpixel(11, 10, 5);
    // The operations run on from each other's results. The first pixel goes 5, 9, back to 5, then
    // 5 | 12 = 13, 13 & 12 = 12, and last the inverted image pixel, 15 - 12 = 3.
    putimage(10, 10, img, XOR_PUT);
    EXPECT_EQ(fb_at(10, 10), 12 ^ 5);
    EXPECT_EQ(fb_at(11, 10), 3 ^ 5);
    putimage(10, 10, img, XOR_PUT);
    EXPECT_EQ(fb_at(10, 10), 5);
    putimage(10, 10, img, OR_PUT);
    EXPECT_EQ(fb_at(10, 10), 12 | 5);
    putimage(10, 10, img, AND_PUT);
    EXPECT_EQ(fb_at(10, 10), 12);
    putimage(10, 10, img, NOT_PUT);
    EXPECT_EQ(fb_at(10, 10), 3);
    EXPECT_EQ(fb_at(11, 10), 12);

    // Clipped to the viewport; parts beyond the screen are dropped.
    setfillstyle(SOLID_FILL, 15);
    bar(0, 0, 9, 9);
    std::vector<uint8_t> block;
    getimage(0, 0, 9, 9, block);
    cleardevice();
    setviewport(100, 100, 104, 104, true);
    // The block covers 97..106 on the screen both ways, more than the 5 x 5 viewport on every
    // side.
    putimage(-3, -3, block, COPY_PUT);
    PixelSet expect;
    for (int x = 100; x <= 104; ++x)
        for (int y = 100; y <= 104; ++y) expect.insert({x, y});
    EXPECT_EQ(lit_pixels(), expect);
    graphdefaults();
    cleardevice();
    putimage(635, 345, block, COPY_PUT);
    // Only columns 635..639 and rows 345..349 exist, so 5 x 5 pixels remain.
    EXPECT_EQ(lit_pixels().size(), 25u);

    // A rectangle partly off the screen reads as 0 there.
    std::vector<uint8_t> edge;
    getimage(635, 345, 644, 354, edge);
    cleardevice();
    putimage(0, 0, edge, COPY_PUT);
    EXPECT_EQ(lit_pixels().size(), 25u);
    EXPECT_EQ(fb_at(4, 4), 15);
    EXPECT_EQ(fb_at(5, 5), 0);
}

TEST_F(Images, DamagedImagesAreRefused) {
    // A lit pixel in the image makes a wrongly accepted put visible in the last check.
    putpixel(0, 0, 15);
    std::vector<uint8_t> img;
    getimage(0, 0, 9, 9, img);
    ASSERT_EQ(graphresult(), grOk);
    // One byte short of the size its header calls for.
    std::vector<uint8_t> cut(img.begin(), img.end() - 1);
    cleardevice();
    putimage(0, 0, cut, COPY_PUT);
    EXPECT_EQ(graphresult(), grError);
    // Too short to hold even the 4-byte header.
    putimage(0, 0, std::vector<uint8_t>{1, 0}, COPY_PUT);
    EXPECT_EQ(graphresult(), grError);
    // The image is whole this time; only the operation is unknown.
    putimage(0, 0, img, 9);
    EXPECT_EQ(graphresult(), grError);
    EXPECT_TRUE(lit_pixels().empty());
}

}  // namespace
