// The page picture of the virtual printer stays bounded for streams that no
// printout of the program makes: an endless line of tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/printer.h"
#include "services/png.h"
#include "services/printout_page.h"

namespace {

TEST(PrintoutBounds, AnEndlessLineOfTabsLeavesTheHeadPastThePaperUntilCarriageReturn) {
    // Four million tabs of 8 characters each run far past any position the
    // arithmetic of the head could hold; the carriage return brings it back.
    const uint8_t tail[] = {'\r', 0x1B, '*', 0, 1, 0, 0x80};  // one dot at the left edge
    std::vector<uint8_t> s(4'000'000 + sizeof tail, 0x09);
    std::copy(std::begin(tail), std::end(tail), s.end() - sizeof tail);
    IndexedImage img = render_printout(s);
    ASSERT_EQ(img.width, 480);
    ASSERT_EQ(img.height, 72 + 1);
    std::vector<int> dots;
    for (std::size_t k = 0; k < img.pixels.size(); ++k)
        if (img.pixels[k]) dots.push_back(static_cast<int>(k));
    EXPECT_EQ(dots, std::vector<int>{36 * 480});
}

}  // namespace
