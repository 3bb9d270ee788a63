// Figures of stability regions for slides and papers (cairo): each region
// filled and outlined in its own colour, its stable real intervals marked
// under the real axis, axes through the origin with ticks, and a legend
// beside the plot.  An SVG keeps each region in a group named by its P.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/figure.h"
#include "services/pictures.h"

namespace {

constexpr double plot_width = 453.5;  // 16 cm in points
constexpr double legend_width = 110;
constexpr double margin = 30;

struct Colour {
    double r, g, b;
};
constexpr Colour colours[] = {{0.12, 0.47, 0.71}, {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17}, {1.00, 0.50, 0.05},
                              {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.09, 0.75, 0.81}};
Colour colour_of(std::size_t i) {
    return colours[i % (sizeof colours / sizeof colours[0])];
}

struct Layout {
    double scale = 1, height = 0, width = 0;  // points per world unit, page size
    double px(const FigureScene& s, double x) const { return margin + (x - s.x_min) * scale; }
    double py(const FigureScene& s, double y) const { return margin + (s.y_max - y) * scale; }
};

Layout layout_of(const FigureScene& s) {
    Layout l;
    l.scale = plot_width / (s.x_max - s.x_min);
    const double plot_height = (s.y_max - s.y_min) * l.scale;
    const double legend_height = 24 + 18.0 * static_cast<double>(s.regions.size());
    l.height = std::max(plot_height, legend_height) + 2 * margin;
    l.width = plot_width + legend_width + 2 * margin;
    return l;
}

double legend_y(std::size_t i) {
    return margin + 12 + 18.0 * static_cast<double>(i);
}

// The parts of the figure: what every region draws (its fill, outline,
// intervals and legend swatch), and the rest (axes, ticks, texts).
void draw_region(cairo_t* cr, const FigureScene& s, const Layout& l, std::size_t i) {
    const FigureRegion& r = s.regions[i];
    const Colour c = colour_of(i);
    cairo_new_path(cr);
    for (const auto& outline : r.outlines) {
        for (std::size_t k = 0; k < outline.size(); ++k) {
            const double x = l.px(s, outline[k].x), y = l.py(s, outline[k].y);
            if (k == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.22);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The stable real intervals, one row under the axis per region.
    const double y0 = l.py(s, 0) + 3 + 3.5 * static_cast<double>(i);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (const FigurePoint& iv : r.intervals) {
        cairo_move_to(cr, l.px(s, iv.x), y0);
        cairo_line_to(cr, l.px(s, iv.y), y0);
    }
    cairo_stroke(cr);
    // The legend swatch.
    const double lx = margin + plot_width + 16, ly = legend_y(i);
    cairo_rectangle(cr, lx, ly - 5, 16, 10);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.22);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void draw_background(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
}

void draw_frame(cairo_t* cr, const FigureScene& s, const Layout& l) {
    const double x0 = l.px(s, s.x_min), x1 = l.px(s, s.x_max), y0 = l.py(s, s.y_max), y1 = l.py(s, s.y_min);
    const double ox = l.px(s, std::clamp(0.0, s.x_min, s.x_max)),
                 oy = l.py(s, std::clamp(0.0, s.y_min, s.y_max));
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, x0, oy);
    cairo_line_to(cr, x1, oy);
    cairo_move_to(cr, ox, y0);
    cairo_line_to(cr, ox, y1);
    for (const FigureTick& t : s.x_ticks) {
        cairo_move_to(cr, l.px(s, t.at), oy - 3);
        cairo_line_to(cr, l.px(s, t.at), oy + 3);
    }
    for (const FigureTick& t : s.y_ticks) {
        cairo_move_to(cr, ox - 3, l.py(s, t.at));
        cairo_line_to(cr, ox + 3, l.py(s, t.at));
    }
    cairo_stroke(cr);
    // Arrow heads at the positive ends.
    cairo_move_to(cr, x1 + 6, oy);
    cairo_line_to(cr, x1, oy - 2.5);
    cairo_line_to(cr, x1, oy + 2.5);
    cairo_close_path(cr);
    cairo_move_to(cr, ox, y0 - 6);
    cairo_line_to(cr, ox - 2.5, y0);
    cairo_line_to(cr, ox + 2.5, y0);
    cairo_close_path(cr);
    cairo_fill(cr);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 8);
    cairo_text_extents_t e;
    for (const FigureTick& t : s.x_ticks) {
        cairo_text_extents(cr, t.label.c_str(), &e);
        // Under the axis, below the rows of the intervals.
        const double below = oy + 6 + 3.5 * static_cast<double>(s.regions.size()) + e.height;
        cairo_move_to(cr, l.px(s, t.at) - e.x_advance / 2, below);
        cairo_show_text(cr, t.label.c_str());
    }
    for (const FigureTick& t : s.y_ticks) {
        cairo_text_extents(cr, t.label.c_str(), &e);
        cairo_move_to(cr, ox - 5 - e.x_advance, l.py(s, t.at) + e.height / 2);
        cairo_show_text(cr, t.label.c_str());
    }
    cairo_set_font_size(cr, 10);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_move_to(cr, x1 - 14, oy - 8);
    cairo_show_text(cr, "Re");
    cairo_move_to(cr, ox + 6, y0 + 4);
    cairo_show_text(cr, "Im");
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (std::size_t i = 0; i < s.regions.size(); ++i) {
        cairo_move_to(cr, margin + plot_width + 38, legend_y(i) + 3.5);
        cairo_show_text(cr, s.regions[i].label.c_str());
    }
}

cairo_status_t gather(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// -1: the whole figure; -2: the background; -3: axes and texts; i: region i.
void draw_part(cairo_t* cr, const FigureScene& s, const Layout& l, long part) {
    if (part == -1 || part == -2) draw_background(cr);
    if (part == -1)
        for (std::size_t i = 0; i < s.regions.size(); ++i) draw_region(cr, s, l, i);
    if (part >= 0) draw_region(cr, s, l, static_cast<std::size_t>(part));
    if (part == -1 || part == -3) draw_frame(cr, s, l);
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
    body += "<g id=\"axes\">" + base.substr(bf, bt - bf) + "</g>\n";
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
