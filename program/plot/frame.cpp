#include "program/plot/frame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/graph.h"

PlotColours plot_colours = 0x01012EF0;  // the colour look; the main driver sets it at start

namespace {

constexpr Real80 ln_ten = 2.30258509299405L;

// A real that must be usable for further arithmetic: NaN is an invalid
// operation, an infinity an overflow.
Real80 finite_or_fail(Real80 v, const char* where) {
    if (std::isnan(v)) run_error(rt_fp_invalid, where);
    if (std::isinf(v)) run_error(rt_fp_overflow, where);
    return v;
}

// Scientific label text in 12 columns: sign or blank, d.ddd, E, sign, 4 digits.
std::string scientific_text(Real80 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3Le", std::fabs(v));
    // buf is d.ddde[+-]x...; the mantissa is already rounded (a carry moves the exponent).
    const char* e = std::strchr(buf, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    char out[64];
    std::snprintf(out, sizeof out, "%c%.5sE%c%04d", v < 0 ? '-' : ' ', buf, exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return out;
}

// Fixed-point label text with the given decimals, right-aligned in width.
std::string fixed_text(Real80 v, int16_t width, int16_t decimals) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%*.*Lf", static_cast<int>(width), static_cast<int>(decimals), v);
    return buf;
}

int16_t widest(const AxisLabels& labels, int16_t last) {
    int w = 0;
    for (int16_t k = 0; k <= last; ++k) w = std::max(w, textwidth(labels[k]));
    return ck16(w);
}

}  // namespace

uint16_t plot_colour_field(PlotColours colours, int field) {
    return static_cast<uint16_t>((colours >> (4 * field)) & 0xFu);
}

Real80 floor_real(Real80 x) {
    if (std::isnan(x)) run_error(rt_fp_invalid, "floor_real");
    Real80 whole = std::trunc(x);
    if (whole > x) whole -= 1;
    return whole;
}

Real80 power_of_ten(Real80 x) {
    return std::exp(x * ln_ten);
}

Real80 log_ten(Real80 x) {
    if (!(x > 0)) run_error(rt_fp_invalid, "log_ten");
    return std::log(x) / ln_ten;
}

void nice_step(Real80 lo, Real80 hi, Real80& step, int16_t& exponent) {
    const Real80 r = finite_or_fail(hi - lo, "nice_step: range");
    const Real80 p = power_of_ten(floor_real(log_ten(r) + 0.001L));
    const Real80 candidates[] = {p, 0.6L * p, 0.4L * p, 0.2L * p};
    Real80 chosen = 0.1L * p;
    for (Real80 c : candidates) {
        if (floor_real(r / c) >= 5) {
            chosen = c;
            break;
        }
    }
    step = chosen;
    exponent = round16(floor_real(log_ten(step) + 0.01L));
}

void label_format(Real80 x, int16_t exponent, int16_t& width, int16_t& decimals) {
    const Real80 magnitude = std::fabs(x);
    int16_t digits = 1;
    if (magnitude >= 1) digits = add16(round16(floor_real(log_ten(magnitude))), 1);
    decimals = exponent < 0 ? sub16(0, exponent) : 0;
    int16_t w = digits;
    if (x < 0) w = add16(w, 1);
    if (decimals > 0) w = add16(add16(w, 1), decimals);
    width = w;
}

bool label_value(const std::string& text, Real80& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    auto digits = [&] {
        std::size_t n = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++n;
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    if (i != text.size()) return false;
    const std::string number = text.substr(start);
    const Real80 v = std::strtold(number.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

void make_axis_labels(Real80& lo, Real80& hi, int16_t& last, AxisLabels& labels) {
    if (std::isnan(lo) || std::isnan(hi)) run_error(rt_fp_invalid, "make_axis_labels");
    if (lo > hi) std::swap(lo, hi);
    Real80 m = 0.00001L * std::max(std::fabs(lo), std::fabs(hi));
    if (m < 1E-10L) m = 1E-10L;
    if (hi - lo <= m) {
        lo -= m;
        hi += m;
    }
    const Real80 d = 0.01L * (hi - lo);
    lo = finite_or_fail(lo - d, "make_axis_labels: range");
    hi = finite_or_fail(hi + d, "make_axis_labels: range");

    Real80 step = 0;
    int16_t exponent = 0;
    nice_step(lo, hi, step, exponent);

    Real80 t = floor_real(lo / step + 0.5L) * step;
    if (t < lo) t += step;
    last = -1;
    while (t <= hi) {
        // The tick near zero carries what is left of the additions: it is 0.
        if (std::fabs(t) < 0.001L * step) t = 0;
        int16_t width = 0, decimals = 0;
        label_format(t, exponent, width, decimals);
        const std::string text =
            cut(width > 12 ? scientific_text(t) : fixed_text(t, width, decimals), label_length);
        if (!label_value(text, t)) break;
        if (last + 1 >= label_capacity) break;  // the list is full
        ++last;
        labels[last] = text;
        t += step;
    }
}

void draw_plot_frame(const FramePlacement& placement, const RegionWindow& window, PlotColours colours,
                     PlotViewport& view, const std::string& x_title, const std::string& y_title) {
    auto field = [&](int n) { return plot_colour_field(colours, n); };
    const std::string xt = cut(x_title, 5);
    const std::string yt = cut(y_title, 5);

    // 1. Area.
    RegionWindow w = window;
    int16_t x1 = round16(getmaxx() * placement.left);
    int16_t x2 = round16(getmaxx() * placement.right);
    int16_t y1 = round16(getmaxy() * placement.top);
    int16_t y2 = round16(getmaxy() * placement.bottom);

    // Pixels of a value on the axes of the widened window and the rectangle now.
    auto x_of = [&](Real80 v) {
        int16_t px = 0, py = 0;
        world_to_pixel(w.x_min, w.x_max, w.y_min, w.y_max, v, w.y_min, x1, x2, y2, y1, px, py);
        return px;
    };
    auto y_of = [&](Real80 v) {
        int16_t px = 0, py = 0;
        world_to_pixel(w.x_min, w.x_max, w.y_min, w.y_max, w.x_min, v, x1, x2, y2, y1, px, py);
        return py;
    };
    auto value_of = [](const std::string& text) {
        Real80 v = 0;
        label_value(text, v);
        return v;
    };

    // 2. Background.
    setfillstyle(SOLID_FILL, field(0));
    bar(x1, y1, x2, y2);

    // 3. Outer frame.
    setcolor(field(1));
    setlinestyle(field(5), 0, field(4));
    rectangle(x1, y1, x2, y2);

    // 4. Y labels.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    AxisLabels y_labels, x_labels;
    int16_t y_last = -1, x_last = -1;
    make_axis_labels(w.y_min, w.y_max, y_last, y_labels);
    x1 = add16(add16(x1, widest(y_labels, y_last)), 6);

    // 5. X labels.
    x2 = sub16(x2, 3);
    make_axis_labels(w.x_min, w.x_max, x_last, x_labels);
    const int16_t wx = widest(x_labels, x_last);

    // 6. Vertical room, with a second row of X labels when they are close.
    const int16_t th = ck16(textheight("0"));
    const bool second_row =
        x_last >= 1 && add16(wx, 4) >= sub16(x_of(value_of(x_labels[1])), x_of(value_of(x_labels[0])));
    y1 = add16(y1, 3);
    y2 = sub16(y2, add16(th, 6));
    if (second_row) y2 = sub16(y2, add16(th, 3));

    auto grid_line_style = [&](int16_t k) {
        if (k == 0) {
            setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
            setcolor(field(2));
        } else {
            setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
            setcolor(field(3));
        }
    };

    // 7. Horizontal grid and Y labels; a label closer than a text height to
    // the last one written, or sticking out at the top, is left out.
    settextjustify(RIGHT_TEXT, CENTER_TEXT);
    int16_t last_written_y = 0;
    for (int16_t k = 0; k <= y_last; ++k) {
        grid_line_style(k);
        const int16_t py = y_of(value_of(y_labels[k]));
        line(x1, py, x2, py);
        if (k == 0 || (mul16(2, sub16(py, y1)) >= th && sub16(last_written_y, py) >= th)) {
            setcolor(field(1));
            outtextxy(sub16(x1, 3), py, y_labels[k]);
            last_written_y = py;
        }
    }

    // 8. Vertical grid and X labels in two rows.
    settextjustify(LEFT_TEXT, TOP_TEXT);
    int16_t row1_end = x1, row2_end = x1;
    for (int16_t k = 0; k <= x_last; ++k) {
        grid_line_style(k);
        const int16_t px = x_of(value_of(x_labels[k]));
        line(px, y2, px, y1);
        setcolor(field(1));
        const int16_t lw = add16(textwidth(x_labels[k]), 3);
        const int16_t end = add16(px, lw);
        if (row1_end <= px && end < x2) {
            outtextxy(add16(px, 2), add16(y2, 3), x_labels[k]);
            row1_end = end;
        } else if (row2_end <= px && end < x2) {
            outtextxy(add16(px, 2), add16(add16(y2, 4), th), x_labels[k]);
            row2_end = end;
        }
    }

    // 9. Axes and axis titles.
    settextjustify(LEFT_TEXT, TOP_TEXT);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setlinestyle(SOLID_LINE, 0, axis_thickness);
    setcolor(field(2));

    const bool vertical_axis = w.x_min * w.x_max <= 0;
    int16_t ax = 0;
    if (vertical_axis) {
        ax = x_of(0);
        line(ax, y2, ax, y1);
        moveto(ax, y1);
        linerel(-3, 6);
        linerel(6, 0);
        linerel(-3, -6);
    }
    int16_t anchor = x1, offset = 0;
    if (vertical_axis) {
        anchor = ax;
        offset = 3;
    } else if (x_last >= 0) {
        anchor = x_of(value_of(x_labels[0]));
    }
    const int16_t title_top = add16(y1, 3);
    if (sub16(x2, add16(anchor, offset)) < add16(textwidth(yt), 6)) {
        settextjustify(RIGHT_TEXT, TOP_TEXT);
        outtextxy(sub16(sub16(anchor, offset), 3), title_top, yt);
    } else {
        outtextxy(add16(add16(anchor, offset), 3), title_top, yt);
    }

    const bool horizontal_axis = w.y_min * w.y_max <= 0;
    int16_t ay = 0;
    if (horizontal_axis) {
        ay = y_of(0);
        line(x1, ay, x2, ay);
        moveto(x2, ay);
        linerel(-6, -3);
        linerel(0, 6);
        linerel(6, -3);
    }
    const int16_t title_right = sub16(x2, 2);
    const int16_t hx = ck16(textheight(xt));
    const int16_t py0 = y_last >= 0 ? y_of(value_of(y_labels[0])) : y2;
    if (horizontal_axis) {
        if (sub16(sub16(y2, add16(ay, 3)), add16(hx, 4)) >= 0) {
            settextjustify(RIGHT_TEXT, TOP_TEXT);
            outtextxy(title_right, add16(ay, 5), xt);
        } else if (sub16(sub16(sub16(ay, 3), add16(y1, 2)), add16(hx, 4)) >= 0) {
            settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
            outtextxy(title_right, sub16(ay, 5), xt);
        } else {
            settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
            outtextxy(title_right, py0, xt);
        }
    } else {
        settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
        if (sub16(sub16(y2, py0), add16(hx, 6)) >= 0)
            outtextxy(title_right, sub16(y2, 4), xt);
        else
            outtextxy(title_right, sub16(py0, 2), xt);
    }

    // 10. The rectangle of the window itself, just inside the gridded area.
    int16_t vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
    world_to_pixel(w.x_min, w.x_max, w.y_min, w.y_max, window.x_min, window.y_max, x1, x2, y2, y1, vx1, vy1);
    world_to_pixel(w.x_min, w.x_max, w.y_min, w.y_max, window.x_max, window.y_min, x1, x2, y2, y1, vx2, vy2);
    view.x1 = vx1;
    view.y1 = vy1;
    view.x2 = vx2;
    view.y2 = vy2;
}
