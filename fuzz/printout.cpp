// The printout renderer: the page that the 8-pin printer prints from any
// byte stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "services/png.h"
#include "services/printout_page.h"

// An input of size 0 is rendered too, and the checks below hold for it as well: full width, at
// least one row.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> stream(data, data + size);
    const IndexedImage page = render_printout(stream);
    FUZZ_CHECK(page.width == 480, "eight inches across");
    // The upper bound works out as 79200 + 72 = 79272 rows.
    FUZZ_CHECK(page.height > 0 && page.height <= 100 * 11 * 72 + 2 * 36, "at most a hundred forms down");
    FUZZ_CHECK(
        page.pixels.size() == static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height),
        "one palette index per dot");
    // max_element gives end() for an empty range, which must not be dereferenced, so emptiness is
    // tested first; the largest index stands for all the others.
    FUZZ_CHECK(page.pixels.empty() ||
                   *std::max_element(page.pixels.begin(), page.pixels.end()) < page.palette.size(),
               "indices within the palette");
    return 0;
}
