#include "program/driver/result.h"

#include <algorithm>

#include "core/realfmt.h"
#include "core/region.h"
#include "program/driver/textbox.h"
#include "platform/graph.h"
#include "platform/runtime.h"

ResultState result_state;

namespace {

// nearest(): ties to even; the result must fit in 16 bits.
int16_t nearest(Real80 v) {
    return round16(v);
}

// An index into a table of 1 .. size entries.
int checked_index(int v, int size) {
    if (v < 1 || v > size) run_error(rt_range_check, "result screen: index");
    return v;
}

// A label ending at the centre line and its value starting there.
void write_label(int16_t px, int16_t y, const std::string& label, const std::string& value) {
    settextjustify(RIGHT_TEXT, TOP_TEXT);
    outtextxy(px, y, label);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    outtextxy(px, y, value);
}

void key_box(int16_t px, int16_t y, const char* text) {
    graph_text_box(px, y, text, {.text_colour = 0, .fill_colour = 7, .frame_colour = 7});
}

}  // namespace

void draw_result_titles(int16_t x, int16_t y, int16_t dy, int16_t fill) {
    const TextBoxStyle title{.text_colour = 15, .fill_colour = cku16(fill), .frame_colour = 15};
    graph_text_box(x, y, region_titles[1] + result_state.p_text, title);
    graph_text_box(x, add16(y, dy), region_titles[checked_index(current_region.case_title, 4)], title);
    graph_text_box(result_state.ranges_title_x, result_state.ranges_title_y, "ZAKRESY", title);
    graph_text_box(result_state.keys_title_x, result_state.keys_title_y, "KLAWISZE", title);
}

void draw_result_screen() {
    const RegionState& region = current_region;
    const int16_t max_x = ck16(getmaxx());
    const int16_t max_y = ck16(getmaxy());

    // 1. Frame around the screen.
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(15);
    rectangle(0, 0, max_x, max_y);

    // 2. Text sizes of the default font.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    const int16_t cw = ck16(textwidth("M"));
    const int16_t h = ck16(textheight("My"));
    setcolor(15);

    // 3. P for the headline.
    bool exponent_form = false;
    result_state.p_text = cut(format_real(region.param_p, 0, exponent_form), 20);

    // 4. Headline position.
    result_state.headline_x = nearest(max_x * 0.5L);
    result_state.headline_y = mul16(2, h);
    result_state.headline_dy = mul16(3, h);
    int16_t y = mul16(10, h);

    // 5. Panel: left edge, centre line, "ZAKRESY".
    const int16_t pl = nearest(max_x * 0.65L);
    const int16_t px = nearest((static_cast<Real80>(pl) + max_x) * 0.5L);
    result_state.ranges_title_x = px;
    result_state.ranges_title_y = y;
    y = add16(y, nearest(h * 2.3L));
    const int16_t pitch = add16(h, 2);

    // 6. The grey bar under the ranges.
    const int intervals = checked_index(region.interval_count, 2);
    setfillstyle(SOLID_FILL, 7);
    bar(add16(pl, cw), y, sub16(max_x, cw), add16(y, mul16(3 * intervals + 3, pitch)));
    setcolor(0);
    y = add16(y, pitch);

    // 7. The ranges; a minimum and its maximum share one width.
    int k = region.first_label;
    for (int i = 1; i <= intervals; ++i) {
        const int j = region.wide_region ? 2 : i;
        bool min_exp = false, max_exp = false;
        const std::size_t w = std::max(format_real(region.re_min[j], 0, min_exp).size(),
                                       format_real(region.re_max[j], 0, max_exp).size());
        const int16_t width = ck16(static_cast<long long>(w));
        bool e = min_exp || max_exp;
        write_label(px, y, range_labels[checked_index(k, 7)], format_real(region.re_min[j], width, e));
        y = add16(y, pitch);
        ++k;
        bool reset = false;
        write_label(px, y, range_labels[checked_index(k, 7)], format_real(region.re_max[j], width, reset));
        y = add16(y, mul16(2, pitch));
        ++k;
    }

    // 8. The largest ordinate, then the "KLAWISZE" position.
    bool im_exp = false;
    write_label(px, y, range_labels[7], format_real(region.im_max, 0, im_exp));
    y = add16(y, mul16(6, pitch));
    result_state.keys_title_x = px;
    result_state.keys_title_y = y;

    // 9. Headlines and panel headings.
    draw_result_titles(result_state.headline_x, result_state.headline_y, result_state.headline_dy,
                       result_state.title_fill);

    // 10. The plot frame; the curves are clipped to its rectangle.
    draw_plot_frame(result_state.frame_placement, region.plot_window, plot_colours, result_state.plot_view,
                    "Re ", " Im");
    result_state.plot_view.clip = true;

    // 11. The boundary, part by part (boundary_arcs checks the part count);
    // the viewport goes back to the whole screen after each part.
    const BoundaryArcs arcs = boundary_arcs(region);
    for (const BoundaryArc* a = arcs.begin(); a != arcs.end(); ++a) {
        const BoundaryCurve curve{&region, a->selectors};
        if (a->kind == ArcKind::band) {
            // A thick band over the stable interval, a thin dark line along its middle.
            trace_curve(result_state.plot_view, region.plot_window, boundary_curve_point, &curve, a->t_start,
                        a->t_end, 100, result_state.axis_band_colour, result_state.axis_band_thickness);
            trace_curve(result_state.plot_view, region.plot_window, boundary_curve_point, &curve, a->t_start,
                        a->t_end, 100, 0, 1);
        } else {
            trace_curve(result_state.plot_view, region.plot_window, boundary_curve_point, &curve, a->t_start,
                        a->t_end, 100, 15, 1);
        }
        if (a + 1 == arcs.end() || a[1].part != a->part) setviewport(0, 0, max_x, max_y, true);
    }

    // 12. Key boxes.
    y = add16(y, nearest(pitch * 2.5L));
    key_box(px, y, "  D - druk ekranu  ");
    y = add16(y, mul16(2, pitch));
    key_box(px, y, "  N - nowe dane    ");
    y = add16(y, mul16(2, pitch));
    result_state.esc_box_x = px;
    result_state.esc_box_y = y;
    key_box(px, y, "Esc - koniec obl.  ");
}
