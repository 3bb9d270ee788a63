// Figures of stability regions for slides and papers (cairo): each region
// filled and outlined in its own colour, its stable real intervals marked
// under the real axis, axes through the origin with ticks, and a legend
// beside the plot.  An SVG keeps each region in a group named by its P.
#include "core/figure.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "services/pictures.h"

namespace {

// The plot is 12 cm wide; with texts of 11 and 12 points the whole figure
// reads on a slide as a chart of the same width does.
constexpr double plot_width = 340;  // points
constexpr double tick_font = 11, legend_font = 12, name_font = 12;
constexpr double tick_length = 4, tick_gap = 5;
constexpr double legend_row = 20, legend_gap = 18, swatch_width = 22;
constexpr const char* font_family = "DejaVu Sans";

struct Colour {
    double r, g, b;
};
constexpr Colour colours[] = {{0.12, 0.47, 0.71}, {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17}, {1.00, 0.50, 0.05},
                              {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.09, 0.75, 0.81}};
Colour colour_of(std::size_t i) {
    return colours[i % (sizeof colours / sizeof colours[0])];
}
constexpr Colour inside_colour = {0.0, 0.62, 0.23}, outside_colour = {0.86, 0.08, 0.08};
constexpr double reference_dashes[][2] = {{6, 3}, {1.5, 2.5}};

void set_font(cairo_t* cr, double size, bool italic = false) {
    cairo_select_font_face(cr, font_family, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// The width of a text, measured before any surface of the figure exists.
double text_width(const std::string& text, double size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    set_font(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return e.x_advance;
}

// The rows of the legend: the regions, the reference curves, the markers'
// title and their two colours.
struct LegendRow {
    enum class Kind { region, reference, title, inside, outside } kind;
    std::size_t index;
    std::string text;
};

std::vector<LegendRow> legend_rows(const FigureScene& s) {
    std::vector<LegendRow> rows;
    for (std::size_t i = 0; i < s.regions.size(); ++i)
        rows.push_back({LegendRow::Kind::region, i, s.regions[i].label});
    for (std::size_t i = 0; i < s.references.size(); ++i)
        rows.push_back({LegendRow::Kind::reference, i, s.references[i].label});
    if (!s.marks.empty()) {
        rows.push_back({LegendRow::Kind::title, 0, s.marks_label});
        rows.push_back({LegendRow::Kind::inside, 0, "stable"});
        rows.push_back({LegendRow::Kind::outside, 0, "unstable"});
    }
    return rows;
}

// The plot rectangle sits at (left, top); its labels lie outside it, on
// the left and under it, where no region can cover them.
struct Layout {
    double scale = 1, height = 0, width = 0;  // points per world unit, page size
    double left = 0, top = 0, plot_height = 0;
    double legend_x = 0;
    std::vector<LegendRow> legend;
    double px(const FigureScene& s, double x) const { return left + (x - s.x_min) * scale; }
    double py(const FigureScene& s, double y) const { return top + (s.y_max - y) * scale; }
    double right() const { return left + plot_width; }
    double bottom() const { return top + plot_height; }
};

Layout layout_of(const FigureScene& s) {
    Layout l;
    l.scale = plot_width / (s.x_max - s.x_min);
    l.plot_height = (s.y_max - s.y_min) * l.scale;
    double label_width = 0;
    for (const FigureTick& t : s.y_ticks) label_width = std::max(label_width, text_width(t.label, tick_font));
    l.left = 12 + label_width + tick_gap;
    l.top = 10 + name_font + 6;
    l.legend = legend_rows(s);
    double legend_text = 0;
    for (const LegendRow& r : l.legend) legend_text = std::max(legend_text, text_width(r.text, legend_font));
    l.legend_x = l.right() + legend_gap;
    l.width = l.legend_x + swatch_width + 8 + legend_text + 14;
    const double legend_height = legend_row * static_cast<double>(l.legend.size());
    const double below = tick_gap + tick_font + 6 + name_font + 10;
    l.height = l.top + std::max(l.plot_height, legend_height) + below;
    return l;
}

double legend_y(const Layout& l, std::size_t row) {
    return l.top + legend_row / 2 + legend_row * static_cast<double>(row);
}

void clip_to_plot(cairo_t* cr, const Layout& l) {
    cairo_rectangle(cr, l.left, l.top, plot_width, l.plot_height);
    cairo_clip(cr);
}

void outline_path(cairo_t* cr, const FigureScene& s, const Layout& l,
                  const std::vector<std::vector<FigurePoint>>& outlines) {
    cairo_new_path(cr);
    for (const auto& outline : outlines) {
        for (std::size_t k = 0; k < outline.size(); ++k) {
            const double x = l.px(s, outline[k].x), y = l.py(s, outline[k].y);
            if (k == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
    }
}

// The parts of the figure: what every region draws (its fill, outline,
// intervals and legend swatch), the reference curves, the markers, and the
// rest (frame, axes, ticks, texts).
void draw_region(cairo_t* cr, const FigureScene& s, const Layout& l, std::size_t i) {
    const FigureRegion& r = s.regions[i];
    const Colour c = colour_of(i);
    cairo_save(cr);
    clip_to_plot(cr, l);
    outline_path(cr, s, l, r.outlines);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.22);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The stable real intervals, one row under the real axis per region.
    if (s.y_min <= 0 && 0 <= s.y_max) {
        const double y0 = l.py(s, 0) + 3 + 3.5 * static_cast<double>(i);
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        for (const FigurePoint& iv : r.intervals) {
            cairo_move_to(cr, l.px(s, iv.x), y0);
            cairo_line_to(cr, l.px(s, iv.y), y0);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // The legend swatch.
    const double lx = l.legend_x, ly = legend_y(l, i);
    cairo_rectangle(cr, lx, ly - 6, swatch_width, 12);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.22);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

void draw_references(cairo_t* cr, const FigureScene& s, const Layout& l) {
    for (std::size_t i = 0; i < s.references.size(); ++i) {
        const double* dash = reference_dashes[i % 2];
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, 1.3);
        cairo_set_dash(cr, dash, 2, 0);
        cairo_save(cr);
        clip_to_plot(cr, l);
        outline_path(cr, s, l, s.references[i].outlines);
        cairo_stroke(cr);
        cairo_restore(cr);
        const double ly = legend_y(l, s.regions.size() + i);
        cairo_move_to(cr, l.legend_x, ly);
        cairo_line_to(cr, l.legend_x + swatch_width, ly);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void mark_dot(cairo_t* cr, double x, double y, bool inside) {
    const Colour c = inside ? inside_colour : outside_colour;
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 3.8, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void draw_marks(cairo_t* cr, const FigureScene& s, const Layout& l) {
    if (s.marks.empty()) return;
    cairo_save(cr);
    clip_to_plot(cr, l);
    for (const FigureMark& m : s.marks) mark_dot(cr, l.px(s, m.z.x), l.py(s, m.z.y), m.inside);
    cairo_restore(cr);
    const std::size_t row = s.regions.size() + s.references.size();
    mark_dot(cr, l.legend_x + swatch_width / 2, legend_y(l, row + 1), true);
    mark_dot(cr, l.legend_x + swatch_width / 2, legend_y(l, row + 2), false);
}

void draw_background(cairo_t* cr, const FigureScene& s, const Layout& l) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The grid at the ticks.
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_set_line_width(cr, 0.6);
    for (const FigureTick& t : s.x_ticks) {
        cairo_move_to(cr, l.px(s, t.at), l.top);
        cairo_line_to(cr, l.px(s, t.at), l.bottom());
    }
    for (const FigureTick& t : s.y_ticks) {
        cairo_move_to(cr, l.left, l.py(s, t.at));
        cairo_line_to(cr, l.right(), l.py(s, t.at));
    }
    cairo_stroke(cr);
}

void draw_frame(cairo_t* cr, const FigureScene& s, const Layout& l) {
    // The axes through the origin, where it is in the window.
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, 0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    if (s.y_min < 0 && 0 < s.y_max) {
        cairo_move_to(cr, l.left, l.py(s, 0));
        cairo_line_to(cr, l.right(), l.py(s, 0));
    }
    if (s.x_min < 0 && 0 < s.x_max) {
        cairo_move_to(cr, l.px(s, 0), l.top);
        cairo_line_to(cr, l.px(s, 0), l.bottom());
    }
    cairo_stroke(cr);
    // The frame with its ticks pointing in.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, l.left, l.top, plot_width, l.plot_height);
    for (const FigureTick& t : s.x_ticks) {
        cairo_move_to(cr, l.px(s, t.at), l.bottom());
        cairo_line_to(cr, l.px(s, t.at), l.bottom() - tick_length);
        cairo_move_to(cr, l.px(s, t.at), l.top);
        cairo_line_to(cr, l.px(s, t.at), l.top + tick_length);
    }
    for (const FigureTick& t : s.y_ticks) {
        cairo_move_to(cr, l.left, l.py(s, t.at));
        cairo_line_to(cr, l.left + tick_length, l.py(s, t.at));
        cairo_move_to(cr, l.right(), l.py(s, t.at));
        cairo_line_to(cr, l.right() - tick_length, l.py(s, t.at));
    }
    cairo_stroke(cr);

    // The tick labels outside the frame: under it and left of it.
    set_font(cr, tick_font);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t e;
    const double x_label_base = l.bottom() + tick_gap + fe.ascent;
    double last_right = -1e9;
    for (const FigureTick& t : s.x_ticks) {
        cairo_text_extents(cr, t.label.c_str(), &e);
        const double x = l.px(s, t.at) - e.x_advance / 2;
        if (x < last_right + 4) continue;  // never over the label before
        cairo_move_to(cr, x, x_label_base);
        cairo_show_text(cr, t.label.c_str());
        last_right = x + e.x_advance;
    }
    for (const FigureTick& t : s.y_ticks) {
        cairo_text_extents(cr, t.label.c_str(), &e);
        cairo_move_to(cr, l.left - tick_gap - e.x_advance, l.py(s, t.at) + (fe.ascent - fe.descent) / 2);
        cairo_show_text(cr, t.label.c_str());
    }
    // The names of the axes: Re z under the right end, Im z over the left one.
    set_font(cr, name_font, true);
    cairo_text_extents(cr, "Re z", &e);
    cairo_move_to(cr, l.right() - e.x_advance, x_label_base + fe.descent + 6 + name_font);
    cairo_show_text(cr, "Re z");
    cairo_move_to(cr, l.left, l.top - 6);
    cairo_show_text(cr, "Im z");
    set_font(cr, legend_font);
    for (std::size_t i = 0; i < l.legend.size(); ++i) {
        const bool title = l.legend[i].kind == LegendRow::Kind::title;
        cairo_move_to(cr, title ? l.legend_x : l.legend_x + swatch_width + 8,
                      legend_y(l, i) + legend_font * 0.36);
        cairo_show_text(cr, l.legend[i].text.c_str());
    }
}

cairo_status_t gather(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// -1: the whole figure; -2: the background and grid; -3: frame, axes and
// texts; -4: the reference curves; -5: the markers; i: region i.
void draw_part(cairo_t* cr, const FigureScene& s, const Layout& l, long part) {
    if (part == -1 || part == -2) draw_background(cr, s, l);
    if (part == -1)
        for (std::size_t i = 0; i < s.regions.size(); ++i) draw_region(cr, s, l, i);
    if (part >= 0) draw_region(cr, s, l, static_cast<std::size_t>(part));
    if (part == -1 || part == -4) draw_references(cr, s, l);
    if (part == -1 || part == -3) draw_frame(cr, s, l);
    if (part == -1 || part == -5) draw_marks(cr, s, l);
}

bool finish(cairo_t* cr, cairo_surface_t* surface, std::string& error) {
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        error = std::string("cairo: ") + cairo_status_to_string(st);
        return false;
    }
    return true;
}

bool svg_of(const FigureScene& s, const Layout& l, long part, std::string& out, std::string& error) {
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(gather, &out, l.width, l.height);
    cairo_t* cr = cairo_create(surface);
    draw_part(cr, s, l, part);
    return finish(cr, surface, error);
}

// What a document of cairo's SVG surface draws: the inside of its surface group.
bool inner_of(const std::string& svg, std::size_t& from, std::size_t& to) {
    const std::size_t g = svg.find("<g id=\"surface");
    if (g == std::string::npos) return false;
    from = svg.find('>', g);
    to = svg.rfind("</g>");
    if (from == std::string::npos || to == std::string::npos || to < from) return false;
    ++from;
    return true;
}

std::string xml_text(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '&')
            r += "&amp;";
        else if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else if (c == '"')
            r += "&quot;";
        else
            r += c;
    }
    return r;
}

// The SVG: cairo draws each region as a document of its own, whose drawing
// goes into the figure as a group with the region's name and title; the texts come
// from the document of the axes, which holds the glyphs they use.
bool render_svg(const FigureScene& s, const Layout& l, std::string& bytes, std::string& error) {
    std::string base, background;
    if (!svg_of(s, l, -3, base, error) || !svg_of(s, l, -2, background, error)) return false;
    std::size_t bf = 0, bt = 0, gf = 0, gt = 0;
    if (!inner_of(base, bf, bt) || !inner_of(background, gf, gt)) {
        error = "cairo: an SVG of an unknown layout";
        return false;
    }
    std::string body = "\n<g id=\"background\">" + background.substr(gf, gt - gf) + "</g>\n";
    for (std::size_t i = 0; i < s.regions.size(); ++i) {
        std::string one;
        std::size_t f = 0, t = 0;
        if (!svg_of(s, l, static_cast<long>(i), one, error)) return false;
        if (!inner_of(one, f, t)) {
            error = "cairo: an SVG of an unknown layout";
            return false;
        }
        body += "<g id=\"" + xml_text(s.regions[i].id) + "\"><title>" + xml_text(s.regions[i].label) +
                "</title>" + one.substr(f, t - f) + "</g>\n";
    }
    for (const auto& [part, name] : {std::pair{-4L, "references"}, std::pair{-5L, "marks"}}) {
        if ((part == -4 && s.references.empty()) || (part == -5 && s.marks.empty())) continue;
        std::string one;
        std::size_t f = 0, t = 0;
        if (!svg_of(s, l, part, one, error)) return false;
        if (!inner_of(one, f, t)) {
            error = "cairo: an SVG of an unknown layout";
            return false;
        }
        if (part == -5) body += "<g id=\"axes\">" + base.substr(bf, bt - bf) + "</g>\n";
        body += std::string("<g id=\"") + name + "\">" + one.substr(f, t - f) + "</g>\n";
    }
    if (s.marks.empty()) body += "<g id=\"axes\">" + base.substr(bf, bt - bf) + "</g>\n";
    bytes = base.substr(0, bf) + body + base.substr(bt);
    return true;
}

}  // namespace

extern "C" bool obravik_render_figure(const FigureScene& s, FigureFormat format, int dpi, std::string& bytes,
                                      std::string& error) {
    // The font caches of cairo and fontconfig are given back when the
    // process ends (the module stays loaded until then).
    static const bool caches_freed_at_exit = std::atexit([] {
                                                 cairo_debug_reset_static_data();
                                                 FcFini();
                                             }) == 0;
    (void)caches_freed_at_exit;
    if (!(s.x_max > s.x_min) || !(s.y_max > s.y_min)) {
        error = "figure: an empty window";
        return false;
    }
    const Layout l = layout_of(s);
    bytes.clear();
    if (format == FigureFormat::svg) return render_svg(s, l, bytes, error);
    if (format == FigureFormat::pdf) {
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(gather, &bytes, l.width, l.height);
        cairo_t* cr = cairo_create(surface);
        draw_part(cr, s, l, -1);
        return finish(cr, surface, error);
    }
    const double k = dpi / 72.0;
    const int w = static_cast<int>(std::ceil(l.width * k)), h = static_cast<int>(std::ceil(l.height * k));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, k, k);
    draw_part(cr, s, l, -1);
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_write_to_png_stream(surface, gather, &bytes);
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        error = std::string("cairo: ") + cairo_status_to_string(st);
        return false;
    }
    return true;
}
