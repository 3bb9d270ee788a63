#include "program/plot/frame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/graph.h"
#include "platform/int16.h"
#include "platform/module_state.h"

PlotState plot_state;
static const ModuleStateRegistration plot_registration{"plot_state", plot_state};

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

Int16 widest(const AxisLabels& labels) {
    int w = 0;
    for (const AxisLabel& label : labels) w = std::max(w, textwidth(label.text));
    return Int16::checked(w);
}

}  // namespace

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
    Int16 digits = 1;
    if (magnitude >= 1) digits = Int16(round16(floor_real(log_ten(magnitude)))) + 1;
    const Int16 places = exponent < 0 ? -Int16(exponent) : Int16(0);
    Int16 w = digits;
    if (x < 0) w += 1;
    if (places > 0) w = w + 1 + places;
    decimals = places;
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

AxisLabels make_axis_labels(Real80& lo, Real80& hi) {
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

    AxisLabels labels;
    Real80 t = floor_real(lo / step + 0.5L) * step;
    if (t < lo) t += step;
    while (t <= hi) {
        // The tick near zero carries what is left of the additions: it is 0.
        if (std::fabs(t) < 0.001L * step) t = 0;
        int16_t width = 0, decimals = 0;
        label_format(t, exponent, width, decimals);
        const std::string text =
            cut(width > 12 ? scientific_text(t) : fixed_text(t, width, decimals), label_length);
        // The tick is the number its text reads as.
        if (!label_value(text, t)) break;
        if (labels.size() >= label_capacity) break;  // the list is full
        labels.push_back({t, text});
        t += step;
    }
    return labels;
}

namespace {

// The rectangle of the frame as it is laid out step by step, over the window
// widened by its labels.
struct FrameLayout {
    RegionWindow w;
    Int16 x1, x2, y1, y2;
    Int16 th = 0;  // height of a label

    // Pixels of a value on the axes of the widened window and the rectangle now.
    Int16 x_of(Real80 v) const {
        int16_t px = 0, py = 0;
        world_to_pixel(w.x_min, w.x_max, w.y_min, w.y_max, v, w.y_min, x1, x2, y2, y1, px, py);
        return px;
    }
    Int16 y_of(Real80 v) const {
        int16_t px = 0, py = 0;
        world_to_pixel(w.x_min, w.x_max, w.y_min, w.y_max, w.x_min, v, x1, x2, y2, y1, px, py);
        return py;
    }
};

// The area of the placement on the screen, the background and the outer frame.
FrameLayout draw_area(const FramePlacement& placement, const RegionWindow& window, const PlotLook& look) {
    FrameLayout f{window, round16(getmaxx() * placement.left), round16(getmaxx() * placement.right),
                  round16(getmaxy() * placement.top), round16(getmaxy() * placement.bottom)};
    setfillstyle(SOLID_FILL, look.background);
    bar(f.x1, f.y1, f.x2, f.y2);
    setcolor(look.frame);
    setlinestyle(look.line_style, 0, look.line_width);
    rectangle(f.x1, f.y1, f.x2, f.y2);
    return f;
}

// Room for the labels: the Y labels on the left, a text height (two when the
// X labels stand too close for one row) below.
void make_room(FrameLayout& f, const AxisLabels& y_labels, const AxisLabels& x_labels) {
    f.x1 = f.x1 + widest(y_labels) + 6;
    f.x2 -= 3;
    const Int16 wx = widest(x_labels);
    f.th = Int16::checked(textheight("0"));
    const bool second_row =
        x_labels.size() >= 2 && wx + 4 >= f.x_of(x_labels[1].value) - f.x_of(x_labels[0].value);
    f.y1 += 3;
    f.y2 -= f.th + 6;
    if (second_row) f.y2 -= f.th + 3;
}

// The first grid line is solid in the axis colour, the others dotted.
void grid_line_style(const PlotLook& look, std::size_t k) {
    if (k == 0) {
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        setcolor(look.axis);
    } else {
        setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
        setcolor(look.grid);
    }
}

// Horizontal grid and Y labels; a label closer than a text height to the
// last one written, or sticking out at the top, is left out.
void draw_horizontal_grid(const FrameLayout& f, const PlotLook& look, const AxisLabels& y_labels) {
    settextjustify(RIGHT_TEXT, CENTER_TEXT);
    Int16 last_written_y = 0;
    for (std::size_t k = 0; k < y_labels.size(); ++k) {
        grid_line_style(look, k);
        const Int16 py = f.y_of(y_labels[k].value);
        line(f.x1, py, f.x2, py);
        if (k == 0 || (2 * (py - f.y1) >= f.th && last_written_y - py >= f.th)) {
            setcolor(look.frame);
            outtextxy(f.x1 - 3, py, y_labels[k].text);
            last_written_y = py;
        }
    }
}

// Vertical grid and X labels, in a second row where the first is taken; a
// label that would reach the right edge is left out.
void draw_vertical_grid(const FrameLayout& f, const PlotLook& look, const AxisLabels& x_labels) {
    settextjustify(LEFT_TEXT, TOP_TEXT);
    Int16 row1_end = f.x1, row2_end = f.x1;
    for (std::size_t k = 0; k < x_labels.size(); ++k) {
        grid_line_style(look, k);
        const Int16 px = f.x_of(x_labels[k].value);
        line(px, f.y2, px, f.y1);
        setcolor(look.frame);
        const Int16 lw = Int16::result(textwidth(x_labels[k].text) + 3LL);
        const Int16 end = px + lw;
        if (row1_end <= px && end < f.x2) {
            outtextxy(px + 2, f.y2 + 3, x_labels[k].text);
            row1_end = end;
        } else if (row2_end <= px && end < f.x2) {
            outtextxy(px + 2, f.y2 + 4 + f.th, x_labels[k].text);
            row2_end = end;
        }
    }
}

// The vertical axis with its arrowhead where the window holds x = 0, and the
// Y title beside it (or beside the first X tick, or the left edge): on its
// right, or on its left when the right has no room.
void draw_vertical_axis(const FrameLayout& f, const AxisLabels& x_labels, const std::string& yt) {
    const bool vertical_axis = f.w.x_min * f.w.x_max <= 0;
    Int16 ax = 0;
    if (vertical_axis) {
        ax = f.x_of(0);
        line(ax, f.y2, ax, f.y1);
        moveto(ax, f.y1);
        linerel(-3, 6);
        linerel(6, 0);
        linerel(-3, -6);
    }
    Int16 anchor = f.x1, offset = 0;
    if (vertical_axis) {
        anchor = ax;
        offset = 3;
    } else if (!x_labels.empty()) {
        anchor = f.x_of(x_labels[0].value);
    }
    const Int16 title_top = f.y1 + 3;
    if (f.x2 - (anchor + offset) < Int16::result(textwidth(yt) + 6LL)) {
        settextjustify(RIGHT_TEXT, TOP_TEXT);
        outtextxy(anchor - offset - 3, title_top, yt);
    } else {
        outtextxy(anchor + offset + 3, title_top, yt);
    }
}

// The horizontal axis with its arrowhead where the window holds y = 0, and
// the X title at the right end: under the axis, over it, or at the first Y
// tick when neither has room; without the axis, at the bottom.
void draw_horizontal_axis(const FrameLayout& f, const AxisLabels& y_labels, const std::string& xt) {
    const bool horizontal_axis = f.w.y_min * f.w.y_max <= 0;
    Int16 ay = 0;
    if (horizontal_axis) {
        ay = f.y_of(0);
        line(f.x1, ay, f.x2, ay);
        moveto(f.x2, ay);
        linerel(-6, -3);
        linerel(0, 6);
        linerel(6, -3);
    }
    const Int16 title_right = f.x2 - 2;
    const Int16 hx = Int16::checked(textheight(xt));
    const Int16 py0 = !y_labels.empty() ? f.y_of(y_labels[0].value) : f.y2;
    if (horizontal_axis) {
        if (f.y2 - (ay + 3) - (hx + 4) >= 0) {
            settextjustify(RIGHT_TEXT, TOP_TEXT);
            outtextxy(title_right, ay + 5, xt);
        } else if (ay - 3 - (f.y1 + 2) - (hx + 4) >= 0) {
            settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
            outtextxy(title_right, ay - 5, xt);
        } else {
            settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
            outtextxy(title_right, py0, xt);
        }
    } else {
        settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
        if (f.y2 - py0 - (hx + 6) >= 0)
            outtextxy(title_right, f.y2 - 4, xt);
        else
            outtextxy(title_right, py0 - 2, xt);
    }
}

}  // namespace

void draw_plot_frame(const FramePlacement& placement, const RegionWindow& window, const PlotLook& look,
                     PlotViewport& view, const std::string& x_title, const std::string& y_title) {
    const std::string xt = cut(x_title, 5);
    const std::string yt = cut(y_title, 5);

    FrameLayout f = draw_area(placement, window, look);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    const AxisLabels y_labels = make_axis_labels(f.w.y_min, f.w.y_max);
    const AxisLabels x_labels = make_axis_labels(f.w.x_min, f.w.x_max);
    make_room(f, y_labels, x_labels);
    draw_horizontal_grid(f, look, y_labels);
    draw_vertical_grid(f, look, x_labels);

    settextjustify(LEFT_TEXT, TOP_TEXT);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setlinestyle(SOLID_LINE, 0, axis_thickness);
    setcolor(look.axis);
    draw_vertical_axis(f, x_labels, yt);
    draw_horizontal_axis(f, y_labels, xt);

    // The rectangle of the window itself, just inside the gridded area.
    const RegionWindow& w = f.w;
    int16_t vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
    world_to_pixel(w.x_min, w.x_max, w.y_min, w.y_max, window.x_min, window.y_max, f.x1, f.x2, f.y2, f.y1,
                   vx1, vy1);
    world_to_pixel(w.x_min, w.x_max, w.y_min, w.y_max, window.x_max, window.y_min, f.x1, f.x2, f.y2, f.y1,
                   vx2, vy2);
    view.x1 = vx1;
    view.y1 = vy1;
    view.x2 = vx2;
    view.y2 = vy2;
}
