#include "hosts/sdl/window_scale.h"

#include <algorithm>
#include <cmath>

namespace {

// A picture whose shape is this far from 4:3 still looks like the PC's.
constexpr double aspect_tolerance = 0.2;
// Whole multiples are taken when they fill this much of the 4:3 place.
constexpr double whole_area_share = 0.85;
// Filtered scales are multiples of a quarter: the blend of neighbouring
// pixels repeats every four pixels of the screen.
constexpr double scale_step = 0.25;

double snapped(double s) {
    return std::max(scale_step, std::floor(s / scale_step + 1e-9) * scale_step);
}

}  // namespace

WindowScale window_scale(int ow, int oh, int sw, int sh) {
    WindowScale r;
    if (ow <= 0 || oh <= 0 || sw <= 0 || sh <= 0) return r;
    // The largest 4:3 place in the window.
    long long bw = ow, bh = static_cast<long long>(ow) * 3 / 4;
    if (bh > oh) {
        bh = oh;
        bw = static_cast<long long>(oh) * 4 / 3;
    }
    // Whole multiples of the pixels that fit the window, keep about the
    // shape and fill most of the place.
    const int ix = ow / sw, iy = oh / sh;
    if (ix >= 1 && iy >= 1) {
        const double aspect = static_cast<double>(sw * ix) / (sh * iy);
        const double area = static_cast<double>(sw * ix) * (sh * iy);
        if (std::abs(aspect / (4.0 / 3.0) - 1) <= aspect_tolerance && area >= whole_area_share * bw * bh) {
            r.w = sw * ix;
            r.h = sh * iy;
            r.kx = ix;
            r.ky = iy;
            r.x = (ow - r.w) / 2;
            r.y = (oh - r.h) / 2;
            return r;
        }
    }
    const double sx = snapped(static_cast<double>(bw) / sw), sy = snapped(static_cast<double>(bh) / sh);
    r.w = std::max(1, static_cast<int>(std::lround(sw * sx)));
    r.h = std::max(1, static_cast<int>(std::lround(sh * sy)));
    r.x = (ow - r.w) / 2;
    r.y = (oh - r.h) / 2;
    r.kx = std::clamp(static_cast<int>(std::ceil(sx - 1e-9)), 1, 8);
    r.ky = std::clamp(static_cast<int>(std::ceil(sy - 1e-9)), 1, 8);
    r.filtered = sw * r.kx != r.w || sh * r.ky != r.h;
    return r;
}
