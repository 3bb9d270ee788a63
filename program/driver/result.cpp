#include "program/driver/result.h"

#include "core/result_panel.h"
#include "platform/graph.h"
#include "platform/int16.h"
#include "platform/messages.h"
#include "platform/module_state.h"
#include "platform/runtime.h"
#include "program/driver/textbox.h"
#include "program/graphics_screen/gstart.h"

ResultState result_state;
static const ModuleStateRegistration result_registration{"result_state", result_state};

RegionState current_region = [] {
    RegionState r;
    r.param_p = 0.6L;
    return r;
}();

namespace {

// nearest(): ties to even; the result must fit in 16 bits.
Int16 nearest(Real80 v) {
    return round16(v);
}

// A panel line: the label ends at the centre line and the value starts there.
void write_line(int16_t px, int16_t y, const PanelLine& line) {
    settextjustify(RIGHT_TEXT, TOP_TEXT);
    outtextxy(px, y, line.label);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    outtextxy(px, y, line.value);
}

void key_box(int16_t px, int16_t y, const std::string& text) {
    graph_text_box(px, y, text, {.text_colour = 0, .fill_colour = 7, .frame_colour = 7});
}

// The column of the panel right of the plot: its left edge, the centre line
// of its labels and values, the width and the height of a character and the
// line pitch.
struct PanelColumn {
    Int16 left, centre, max_x, cw, h, pitch;
};

PanelColumn place_panel(Int16 max_x, Int16 h, Int16 cw) {
    const Int16 pl = nearest(max_x * 0.65L);
    const Int16 px = nearest((static_cast<Real80>(pl) + max_x) * 0.5L);
    return {pl, px, max_x, cw, h, h + 2};
}

// "ZAKRESY" at y, the ranges on a grey bar, the largest ordinate; returns
// where "KLAWISZE" goes (both headings are drawn with the headlines).
Int16 draw_ranges_panel(const ResultPanel& panel, const PanelColumn& c, Int16 y) {
    result_state.ranges_title_x = c.centre;
    result_state.ranges_title_y = y;
    y += nearest(c.h * 2.3L);

    // The grey bar under the ranges.
    const int intervals = panel.interval_lines();
    setfillstyle(SOLID_FILL, 7);
    bar(c.left + c.cw, y, c.max_x - c.cw, y + (3 * intervals + 3) * c.pitch);
    setcolor(0);
    y += c.pitch;

    // The ranges: a minimum, the next line its maximum, a blank line.
    for (std::size_t i = 0; i < panel.ranges.size(); ++i) {
        write_line(c.centre, y, panel.ranges[i]);
        y += (i % 2 == 0 ? 1 : 2) * c.pitch;
    }

    // The largest ordinate, then the "KLAWISZE" position.
    write_line(c.centre, y, panel.im_max);
    y += 6 * c.pitch;
    result_state.keys_title_x = c.centre;
    result_state.keys_title_y = y;
    return y;
}

// The boundary, arc by arc (boundary_arcs checks the part count); the
// viewport goes back to the whole screen after each part.
void trace_boundary(const RegionState& region, Int16 max_x, Int16 max_y) {
    const BoundaryArcs arcs = boundary_arcs(region);
    for (const BoundaryArc* a = arcs.begin(); a != arcs.end(); ++a) {
        const BoundaryCurve curve{&region, a->selectors};
        if (a->kind == ArcKind::band) {
            // A thick band over the stable interval, a thin dark line along its middle.
            trace_curve(result_state.plot_view, region.plot_window, boundary_curve_point, &curve, a->t_start,
                        a->t_end, arc_trace_steps, result_state.axis_band_colour,
                        result_state.axis_band_thickness);
            trace_curve(result_state.plot_view, region.plot_window, boundary_curve_point, &curve, a->t_start,
                        a->t_end, arc_trace_steps, 0, 1);
        } else {
            trace_curve(result_state.plot_view, region.plot_window, boundary_curve_point, &curve, a->t_start,
                        a->t_end, arc_trace_steps, 15, 1);
        }
        if (a + 1 == arcs.end() || a[1].part != a->part) setviewport(0, 0, max_x, max_y, true);
    }
}

// The key boxes under "KLAWISZE".
void draw_key_boxes(const PanelColumn& c, Int16 y) {
    y += nearest(c.pitch * 2.5L);
    key_box(c.centre, y, tr("  D - druk ekranu  "));
    y += 2 * c.pitch;
    key_box(c.centre, y, tr("  N - nowe dane    "));
    y += 2 * c.pitch;
    result_state.esc_box_x = c.centre;
    result_state.esc_box_y = y;
    key_box(c.centre, y, tr("Esc - koniec obl.  "));
}

}  // namespace

void draw_result_titles(int16_t x, int16_t y, int16_t dy, int16_t fill) {
    const TextBoxStyle title{.text_colour = 15, .fill_colour = cku16(fill), .frame_colour = 15};
    graph_text_box(x, y, result_state.headline_text, title);
    graph_text_box(x, Int16(y) + dy, result_state.case_text, title);
    graph_text_box(result_state.ranges_title_x, result_state.ranges_title_y, tr("ZAKRESY"), title);
    graph_text_box(result_state.keys_title_x, result_state.keys_title_y, tr("KLAWISZE"), title);
}

void show_result_screen(Real80 p) {
    fp_clear();
    current_region = classify_region(p);
    start_graphics();
    draw_result_screen(current_region);
}

void draw_result_screen(const RegionState& region) {
    const Int16 max_x = Int16::checked(getmaxx());
    const Int16 max_y = Int16::checked(getmaxy());

    // 1. Frame around the screen.
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(15);
    rectangle(0, 0, max_x, max_y);

    // 2. Text sizes of the default font.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    const Int16 cw = Int16::checked(textwidth("M"));
    const Int16 h = Int16::checked(textheight("My"));
    setcolor(15);

    // 3. The texts: the headlines and the panel's lines.
    const ResultPanel panel = result_panel(region);
    result_state.p_text = panel.p_text;
    result_state.headline_text = panel.headline;
    result_state.case_text = panel.case_headline;

    // 4. Headline position.
    result_state.headline_x = nearest(max_x * 0.5L);
    result_state.headline_y = 2 * h;
    result_state.headline_dy = 3 * h;

    // 5.-8. The ranges panel, under "ZAKRESY" and over "KLAWISZE".
    const PanelColumn column = place_panel(max_x, h, cw);
    const Int16 keys_y = draw_ranges_panel(panel, column, 10 * h);

    // 9. Headlines and panel headings.
    draw_result_titles(result_state.headline_x, result_state.headline_y, result_state.headline_dy,
                       result_state.title_fill);

    // 10. The plot frame; the curves are clipped to its rectangle.
    draw_plot_frame(result_state.frame_placement, region.plot_window, plot_state.plot_colours,
                    result_state.plot_view, "Re ", " Im");
    result_state.plot_view.clip = true;

    // 11. The boundary.
    trace_boundary(region, max_x, max_y);

    // 12. Key boxes.
    draw_key_boxes(column, keys_y);
}
