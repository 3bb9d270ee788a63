#include "hosts/sdl/window_icon.h"

#include <algorithm>
#include <complex>

namespace {

constexpr double icon_p = 0.3;
// The part of the plane the icon shows: the region of P = 0.3 reaches
// Re = -10/3 and |Im| about 1.97.
constexpr double re_min = -4.0, re_max = 1.0, im_half = 2.5;

bool stable(double re, double im) {
    const std::complex<double> z(re, im);
    return std::abs(1.0 + z + icon_p * z * z) <= 1.0;
}

}  // namespace

std::vector<uint32_t> window_icon_pixels(int size) {
    size = std::max(size, 1);
    constexpr uint32_t blue = 0xFF0000AA, region = 0xFF55FFFF, edge = 0xFFFFFFFF, axis = 0xFFAAAAAA;
    std::vector<uint32_t> px(static_cast<std::size_t>(size) * size, blue);
    auto re_of = [&](int x) { return re_min + (x + 0.5) * (re_max - re_min) / size; };
    auto im_of = [&](int y) { return im_half - (y + 0.5) * 2 * im_half / size; };
    std::vector<char> in(px.size());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) in[static_cast<std::size_t>(y) * size + x] = stable(re_of(x), im_of(y));
    const int ax = static_cast<int>((0 - re_min) * size / (re_max - re_min)), ay = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * size + x;
            if (x == ax || y == ay) px[i] = axis;
            if (!in[i]) continue;
            // A stable pixel next to an unstable one is on the boundary.
            bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1 || !in[i - 1] || !in[i + 1] ||
                          !in[i - static_cast<std::size_t>(size)] || !in[i + static_cast<std::size_t>(size)];
            px[i] = border ? edge : (x == ax || y == ay) ? axis : region;
        }
    return px;
}
