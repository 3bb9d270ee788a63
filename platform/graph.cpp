// Our graphics library over the emulated adapter of machine().g.
//
// Adapters and drivers
// --------------------
// detectgraph reports the driver and the best mode of the installed adapter:
// VGA -> VGA (9), VGAHI (2); EGA -> EGA (3), EGAHI (1); Hercules -> HERCMONO
// (7), mode 0; CGA -> CGA (1), CGAHI (4); no adapter -> grNotDetected (-2).
// An adapter shows the drivers it is compatible with: VGA the drivers CGA,
// MCGA, EGA, EGA64 and VGA; EGA the drivers CGA, EGA and EGA64; Hercules
// HERCMONO; CGA the driver CGA.  The mode tables below are those of the real
// drivers.
//
// Driver files
// ------------
// A driver file is a small text file (ASCII, lines ended by LF or CR LF, at
// most 64 KB):
//
//     OBRAVIK graphics driver 1
//     # comment lines start with '#'; blank lines are ignored
//     driver <code> <name>
//     mode <code> <mode> <width> <height> <colours> <name>
//
// The first line is exactly the signature.  Each "driver" line names a driver
// code the file serves; each "mode" line names one mode of a driver declared
// above it, and must agree with the real mode table (size and colours).
// Anything else makes the file malformed.  initgraph reads the file of the
// driver (CGA.BGI for 1 and 2; EGAVGA.BGI for 3, 4, 5 and 9; HERC.BGI for 7;
// ATT.BGI for 8; PC3270.BGI for 10) from its directory argument ("" is the
// current directory; a trailing "/" is optional).  Results: file missing or
// unreadable grFileNotFound; malformed, or not serving the driver,
// grInvalidDriver; mode not listed for the driver grInvalidMode; no adapter,
// or an adapter that cannot show the driver, grNotDetected.  On a failure
// the driver argument receives the (negative) result code and the screen is
// left as it was.
//
// Pixels
// ------
// The framebuffer holds one palette index per pixel.  A colour is stored as
// colour & 15 in 16-colour modes; in 2-colour modes every non-zero colour is
// stored as 1; in 4-colour modes as colour & 3, or 3 when that gives 0 for a
// non-zero colour, so that nothing drawn in a colour disappears.
//
// Lines are exact integer lines including both end points.  Along the major
// axis (x when |dx| >= |dy|) every step sets one pixel; the minor coordinate
// at step i from the end point with the smaller major coordinate is
// floor((2*i*|d_minor| + n) / (2*n)) towards the other end, n = |d_major|
// (halves away from that end point).  So a line and its reverse set the same
// pixels.  The line pattern (bit 15 first) restarts at the first given end
// point of every line.  A thick line (thickness 3) adds the pixels above and
// below each pixel of a line with |dx| > |dy|, else those left and right of
// it.  Clipping removes single pixels, so the pixels inside the viewport are
// exactly those of the unclipped line.
//
// bar fills in the fill colour; EMPTY_FILL fills with 0 and every other
// pattern fills solid.  setbkcolor only records the colour: clearing always
// writes 0.  getpixel reads anywhere on the screen (0 off the screen);
// putpixel and all drawing are clipped.
//
// Text (built-in 8x8 font, size n): textwidth = 8*n*length, textheight = 8*n.
// For horizontal text the box of w x h pixels is placed at (x, y) by the
// justification: left x = x (LEFT), x - w/2 (CENTER, integer division),
// x - w + 1 (RIGHT, so the last column of the text is x); top y = y (TOP),
// y - h/2 (CENTER, integer division), y - h + 1 (BOTTOM, so the text stands
// on y: its last row is y).  Vertical text runs upwards, each glyph turned a
// quarter turn counter-clockwise; its box is h wide and w high and is placed
// by the same rules.
//
// Images (getimage/putimage): 16-bit width and height (little-endian), then
// for every row, for every bit plane (bit 0 first), (width + 7) / 8 bytes with
// the leftmost pixel in bit 7.  The size equals imagesize (without its 64 KB
// limit).
#include "platform/graph.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "platform/dos.h"
#include "platform/glyph.h"
#include "platform/machine.h"
#include "platform/module_state.h"

namespace {

struct ModeInfo {
    int driver, mode, width, height, colours;
    const char* name;
    bool operator==(const ModeInfo&) const = default;
};

constexpr ModeInfo mode_table[] = {
    {CGA, 0, 320, 200, 4, "CGAC0"},           {CGA, 1, 320, 200, 4, "CGAC1"},
    {CGA, 2, 320, 200, 4, "CGAC2"},           {CGA, 3, 320, 200, 4, "CGAC3"},
    {CGA, 4, 640, 200, 2, "CGAHI"},           {MCGA, 0, 320, 200, 4, "MCGAC0"},
    {MCGA, 1, 320, 200, 4, "MCGAC1"},         {MCGA, 2, 320, 200, 4, "MCGAC2"},
    {MCGA, 3, 320, 200, 4, "MCGAC3"},         {MCGA, 4, 640, 200, 2, "MCGAMED"},
    {MCGA, 5, 640, 480, 2, "MCGAHI"},         {EGA, 0, 640, 200, 16, "EGALO"},
    {EGA, 1, 640, 350, 16, "EGAHI"},          {EGA64, 0, 640, 200, 16, "EGA64LO"},
    {EGA64, 1, 640, 350, 4, "EGA64HI"},       {EGAMONO, 3, 640, 350, 2, "EGAMONOHI"},
    {HERCMONO, 0, 720, 348, 2, "HERCMONOHI"}, {ATT400, 0, 320, 200, 4, "ATT400C0"},
    {ATT400, 1, 320, 200, 4, "ATT400C1"},     {ATT400, 2, 320, 200, 4, "ATT400C2"},
    {ATT400, 3, 320, 200, 4, "ATT400C3"},     {ATT400, 4, 640, 200, 2, "ATT400MED"},
    {ATT400, 5, 640, 400, 2, "ATT400HI"},     {VGA, 0, 640, 200, 16, "VGALO"},
    {VGA, 1, 640, 350, 16, "VGAMED"},         {VGA, 2, 640, 480, 16, "VGAHI"},
    {PC3270, 0, 720, 350, 2, "PC3270HI"},
};

const ModeInfo* find_real_mode(int driver, int mode) {
    for (const ModeInfo& m : mode_table)
        if (m.driver == driver && m.mode == mode) return &m;
    return nullptr;
}

bool adapter_shows(Adapter a, int driver) {
    switch (a) {
        case Adapter::vga:
            return driver == CGA || driver == MCGA || driver == EGA || driver == EGA64 || driver == VGA;
        case Adapter::ega:
            return driver == CGA || driver == EGA || driver == EGA64;
        case Adapter::herc:
            return driver == HERCMONO;
        case Adapter::cga:
            return driver == CGA;
        case Adapter::none:
            return false;
    }
    return false;
}

const char driver_signature[] = "OBRAVIK graphics driver 1";
constexpr std::size_t max_driver_file = 64 * 1024;

// Library state beside machine().g: the modes of the loaded driver and the
// driver file named in the last failure message.  A reset of the machine
// forgets both.
struct LibraryState {
    std::vector<ModeInfo> loaded_modes;
    std::string failed_file;
    bool operator==(const LibraryState&) const = default;
};
LibraryState library;
const ModuleStateRegistration library_registration{"graph library", library};

GraphicsState& gs() {
    return machine().g;
}

bool ready() {
    const GraphicsState& g = gs();
    return g.active && g.width > 0 && g.height > 0 &&
           g.fb.size() == static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
}

uint8_t pixel_value(unsigned colour) {
    const GraphicsState& g = gs();
    if (g.colours <= 2) return colour != 0 ? 1 : 0;
    if (g.colours == 4) {
        if (colour == 0) return 0;
        unsigned v = colour & 3u;
        return static_cast<uint8_t>(v != 0 ? v : 3);
    }
    return static_cast<uint8_t>(colour & 15u);
}

int bits_per_pixel() {
    int c = gs().colours;
    return c <= 2 ? 1 : c <= 4 ? 2 : 4;
}

// The drawing clip rectangle in absolute pixels (viewport when clipping is
// on, always within the screen); empty when x1 > x2.  It carries the screen
// memory it clips, so that drawing a pixel looks nothing else up.
struct Clip {
    long long x1, y1, x2, y2;
    uint8_t* fb;
    std::size_t width;
};

// The whole screen.
Clip screen_clip(GraphicsState& g) {
    return Clip{0, 0, g.width - 1LL, g.height - 1LL, g.fb.data(), static_cast<std::size_t>(g.width)};
}

Clip draw_clip() {
    GraphicsState& g = gs();
    Clip c = screen_clip(g);
    if (g.vp.clip) {
        c.x1 = std::max<long long>(c.x1, g.vp.x1);
        c.y1 = std::max<long long>(c.y1, g.vp.y1);
        c.x2 = std::min<long long>(c.x2, g.vp.x2);
        c.y2 = std::min<long long>(c.y2, g.vp.y2);
    }
    return c;
}

inline void plot(const Clip& c, long long x, long long y, uint8_t v) {
    if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return;
    c.fb[static_cast<std::size_t>(y) * c.width + static_cast<std::size_t>(x)] = v;
}

uint16_t style_pattern() {
    const GraphicsState& g = gs();
    switch (g.line_style) {
        case DOTTED_LINE:
            return 0xCCCC;
        case CENTER_LINE:
            return 0xFC78;
        case DASHED_LINE:
            return 0xF8F8;
        case USERBIT_LINE:
            return g.line_pattern;
        default:
            return 0xFFFF;
    }
}

// A line between absolute points in the current colour, style and thickness.
void draw_line_abs(long long x1, long long y1, long long x2, long long y2) {
    if (!ready()) return;
    const GraphicsState& g = gs();
    const Clip c = draw_clip();
    if (c.x1 > c.x2 || c.y1 > c.y2) return;
    const uint8_t v = pixel_value(g.colour);
    const uint16_t pattern = style_pattern();
    const bool thick = g.thickness == THICK_WIDTH;

    const long long dx = x2 - x1, dy = y2 - y1;
    const bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const bool horizontal_ish = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy);
    // Major (m) and minor (k) coordinates, the line normalised so that m grows.
    long long m0 = x_major ? x1 : y1, m1 = x_major ? x2 : y2;
    long long k0 = x_major ? y1 : x1, k1 = x_major ? y2 : x2;
    bool reversed = false;
    if (m1 < m0) {
        std::swap(m0, m1);
        std::swap(k0, k1);
        reversed = true;
    }
    const long long n = m1 - m0;
    const long long dk = k1 - k0;
    const long long ad = dk < 0 ? -dk : dk;
    const long long step = dk < 0 ? -1 : 1;
    const long long cmin = x_major ? c.x1 : c.y1, cmax = x_major ? c.x2 : c.y2;
    // A thick diagonal line widens along the major axis: the steps just
    // outside the clip range put their neighbours inside it.
    const long long reach = thick && x_major && !horizontal_ish ? 1 : 0;
    const long long i_first = std::max<long long>(0, cmin - m0 - reach);
    const long long i_last = std::min<long long>(n, cmax - m0 + reach);
    if (i_first > i_last) return;

    // q = floor((2*i*ad + n) / (2n)), kept incrementally as q and remainder r.
    const long long two_n = 2 * n;
    long long q = 0, r = 0;
    if (n > 0) {
        // 2*i*ad can exceed 64 bits only for coordinates far beyond 16-bit range.
        const __int128 num = static_cast<__int128>(2) * i_first * ad + n;
        q = static_cast<long long>(num / two_n);
        r = static_cast<long long>(num % two_n);
    }
    for (long long i = i_first; i <= i_last; ++i) {
        const long long p = reversed ? n - i : i;
        if ((pattern >> (15 - (p & 15))) & 1) {
            const long long m = m0 + i, k = k0 + step * q;
            const long long x = x_major ? m : k, y = x_major ? k : m;
            plot(c, x, y, v);
            if (thick) {
                if (horizontal_ish) {
                    plot(c, x, y - 1, v);
                    plot(c, x, y + 1, v);
                } else {
                    plot(c, x - 1, y, v);
                    plot(c, x + 1, y, v);
                }
            }
        }
        if (n > 0) {
            r += 2 * ad;
            if (r >= two_n) {
                r -= two_n;
                ++q;
            }
        }
    }
}

void fill_abs(long long x1, long long y1, long long x2, long long y2, uint8_t v, const Clip& c) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, c.x1);
    y1 = std::max(y1, c.y1);
    x2 = std::min(x2, c.x2);
    y2 = std::min(y2, c.y2);
    if (x1 > x2 || y1 > y2) return;
    GraphicsState& g = gs();
    for (long long y = y1; y <= y2; ++y) {
        auto row = g.fb.begin() + static_cast<std::ptrdiff_t>(y * g.width);
        std::fill(row + static_cast<std::ptrdiff_t>(x1), row + static_cast<std::ptrdiff_t>(x2 + 1), v);
    }
}

void set_mode_screen(const ModeInfo& m) {
    GraphicsState& g = gs();
    g.driver = m.driver;
    g.mode = m.mode;
    g.width = m.width;
    g.height = m.height;
    g.colours = m.colours;
    g.fb = ScreenMemory(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height));  // all 0
    g.texts.clear();
}

// Texts kept for the hosts; the oldest go first past this many.
constexpr std::size_t max_kept_texts = 1024;

void keep_text(long long left, long long top, const std::string& text) {
    GraphicsState& g = gs();
    if (left < -32768 || left > 32767 || top < -32768 || top > 32767) return;
    GraphicsText t;
    t.x = static_cast<int>(left);
    t.y = static_cast<int>(top);
    t.text = text.substr(0, 256);
    t.colour = pixel_value(g.colour);
    t.size = static_cast<uint8_t>(g.char_size);
    t.vertical = g.direction == VERT_DIR;
    // The same place written again replaces what was there.
    std::erase_if(
        g.texts, [&](const GraphicsText& o) { return o.x == t.x && o.y == t.y && o.vertical == t.vertical; });
    if (g.texts.size() >= max_kept_texts) g.texts.erase(g.texts.begin());
    g.texts.push_back(std::move(t));
}

// Checks a driver file's text; returns grOk with its modes, or the failure code.
int parse_driver_file(const std::string& content, std::vector<int>& drivers, std::vector<ModeInfo>& modes) {
    std::istringstream lines(content);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            if (line != driver_signature) return grInvalidDriver;
            first = false;
            continue;
        }
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream words(line);
        std::string keyword, name, extra;
        words >> keyword;
        if (keyword == "driver") {
            int code = 0;
            if (!(words >> code >> name) || (words >> extra)) return grInvalidDriver;
            if (driver_file_name(code).empty()) return grInvalidDriver;
            drivers.push_back(code);
        } else if (keyword == "mode") {
            int code = 0, mode = 0, w = 0, h = 0, colours = 0;
            if (!(words >> code >> mode >> w >> h >> colours >> name) || (words >> extra))
                return grInvalidDriver;
            if (std::find(drivers.begin(), drivers.end(), code) == drivers.end()) return grInvalidDriver;
            const ModeInfo* real = find_real_mode(code, mode);
            if (!real || real->width != w || real->height != h || real->colours != colours)
                return grInvalidDriver;
            modes.push_back(*real);
        } else {
            return grInvalidDriver;
        }
    }
    if (first) return grInvalidDriver;
    return grOk;
}

// Reads and checks a driver file; returns grOk with its modes, or the failure code.
// The file is read at every start of the graphics; the check of the same
// text is not made again (the page starts the program again for every P).
int load_driver_file(const std::string& path, std::vector<int>& drivers, std::vector<ModeInfo>& modes) {
    // Only a regular file can be a driver: a FIFO or a device would block or never end.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return grFileNotFound;
    if (!S_ISREG(st.st_mode)) return grInvalidDriver;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return grFileNotFound;
    std::string content;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
        content.append(buf, n);
        if (content.size() > max_driver_file) {
            std::fclose(in);
            return grInvalidDriver;
        }
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return grFileNotFound;

    struct Checked {
        bool valid = false;
        std::string content;
        int result = grOk;
        std::vector<int> drivers;
        std::vector<ModeInfo> modes;
    };
    thread_local Checked last;
    if (!last.valid || last.content != content) {
        last = Checked{};
        last.result = parse_driver_file(content, last.drivers, last.modes);
        last.content = std::move(content);
        last.valid = true;
    }
    drivers.insert(drivers.end(), last.drivers.begin(), last.drivers.end());
    modes.insert(modes.end(), last.modes.begin(), last.modes.end());
    return last.result;
}

// Draws one text at the absolute box corner (left, top) in the current text style.
void draw_text_abs(long long left, long long top, const std::string& text) {
    const GraphicsState& g = gs();
    const Clip c = draw_clip();
    if (c.x1 > c.x2 || c.y1 > c.y2) return;
    const uint8_t v = pixel_value(g.colour);
    const long long n = g.char_size;
    const long long cell = 8 * n;
    const long long len = static_cast<long long>(text.size());
    const bool vertical = g.direction == VERT_DIR;
    for (long long k = 0; k < len; ++k) {
        const uint8_t* glyph = font8x8_glyph(static_cast<unsigned char>(text[static_cast<std::size_t>(k)]));
        const GlyphPoint at = glyph_cell(left, top, n, len, k, vertical);
        if (at.x > c.x2 || at.y > c.y2 || at.x + cell - 1 < c.x1 || at.y + cell - 1 < c.y1) continue;
        for (int r = 0; r < 8; ++r) {
            for (int col = 0; col < 8; ++col) {
                if (!glyph_has_dot(glyph, r, col)) continue;
                const GlyphPoint p = glyph_dot(at, n, r, col, vertical);
                for (long long a = 0; a < n; ++a)
                    for (long long b = 0; b < n; ++b) plot(c, p.x + b, p.y + a, v);
            }
        }
    }
}

}  // namespace

std::string driver_file_name(int driver) {
    switch (driver) {
        case CGA:
        case MCGA:
            return "CGA.BGI";
        case EGA:
        case EGA64:
        case EGAMONO:
        case VGA:
            return "EGAVGA.BGI";
        case HERCMONO:
            return "HERC.BGI";
        case ATT400:
            return "ATT.BGI";
        case PC3270:
            return "PC3270.BGI";
        default:
            return "";
    }
}

// ---------------------------------------------------------------- set-up

void detectgraph(int& driver, int& mode) {
    switch (machine().adapter) {
        case Adapter::vga:
            driver = VGA;
            mode = VGAHI;
            return;
        case Adapter::ega:
            driver = EGA;
            mode = EGAHI;
            return;
        case Adapter::herc:
            driver = HERCMONO;
            mode = HERCMONOHI;
            return;
        case Adapter::cga:
            driver = CGA;
            mode = CGAHI;
            return;
        case Adapter::none:
            break;
    }
    driver = grNotDetected;
    mode = 0;
    gs().result = grNotDetected;
}

void initgraph(int& driver, int& mode, const std::string& driver_dir) {
    GraphicsState& g = gs();
    auto fail = [&](int code) {
        g.result = code;
        driver = code;
    };
    int d = driver, m = mode;
    if (d == DETECT) {
        detectgraph(d, m);
        if (d < 0) return fail(grNotDetected);
    }
    const std::string file = driver_file_name(d);
    if (file.empty()) {
        library.failed_file.clear();
        return fail(grInvalidDriver);
    }
    std::vector<int> drivers;
    std::vector<ModeInfo> modes;
    int r = load_driver_file(join_path(driver_dir, file), drivers, modes);
    if (r == grOk && std::find(drivers.begin(), drivers.end(), d) == drivers.end()) r = grInvalidDriver;
    if (r != grOk) {
        library.failed_file = file;
        return fail(r);
    }
    std::vector<ModeInfo> driver_modes;
    for (const ModeInfo& mi : modes)
        if (mi.driver == d) driver_modes.push_back(mi);
    const ModeInfo* chosen = nullptr;
    for (const ModeInfo& mi : driver_modes)
        if (mi.mode == m) chosen = &mi;
    if (!chosen) return fail(grInvalidMode);
    if (!adapter_shows(machine().adapter, d)) return fail(grNotDetected);

    library.loaded_modes = driver_modes;
    set_mode_screen(*chosen);
    g.driver_dir = driver_dir;
    g.active = true;
    graphdefaults();
    g.result = grOk;
    driver = d;
    mode = m;
}

int graphresult() {
    GraphicsState& g = gs();
    int r = g.result;
    g.result = grOk;
    return r;
}

std::string grapherrormsg(int code) {
    const std::string file = library.failed_file.empty() ? std::string() : " (" + library.failed_file + ")";
    switch (code) {
        case grOk:
            return "No error";
        case grNoInitGraph:
            return "Graphics not started (call initgraph first)";
        case grNotDetected:
            return "No graphics adapter found";
        case grFileNotFound:
            return "Graphics driver file not found" + file;
        case grInvalidDriver:
            return "Not a valid graphics driver file for this driver" + file;
        case grNoLoadMem:
            return "Not enough memory to load the graphics driver";
        case grNoScanMem:
            return "Not enough memory for a scan fill";
        case grNoFloodMem:
            return "Not enough memory for a flood fill";
        case grFontNotFound:
            return "Font file not found";
        case grNoFontMem:
            return "Not enough memory to load the font";
        case grInvalidMode:
            return "Graphics mode not available for this driver";
        case grError:
            return "Graphics error (invalid argument)";
        case grIOerror:
            return "Graphics input/output error";
        case grInvalidFont:
            return "Not a valid font file";
        case grInvalidFontNum:
            return "Font number not known";
        case grInvalidVersion:
            return "Driver file version not supported";
        default:
            return "Graphics error " + std::to_string(code);
    }
}

void setgraphmode(int mode) {
    GraphicsState& g = gs();
    if (!g.active) {
        g.result = grNoInitGraph;
        return;
    }
    for (const ModeInfo& mi : library.loaded_modes) {
        if (mi.mode == mode) {
            set_mode_screen(mi);
            graphdefaults();
            return;
        }
    }
    g.result = grInvalidMode;
}

int getgraphmode() {
    return gs().mode;
}

void closegraph() {
    GraphicsState& g = gs();
    g.active = false;
    ScreenMemory().swap(g.fb);
    g.texts.clear();
}

void graphdefaults() {
    GraphicsState& g = gs();
    const uint16_t maxc = static_cast<uint16_t>(g.colours - 1);
    g.vp = ViewportRect{0, 0, static_cast<int16_t>(g.width - 1), static_cast<int16_t>(g.height - 1), true};
    g.cp_x = g.cp_y = 0;
    g.colour = maxc;
    g.bkcolour = 0;
    g.line_style = SOLID_LINE;
    g.line_pattern = 0xFFFF;
    g.thickness = NORM_WIDTH;
    g.fill_pattern = SOLID_FILL;
    g.fill_colour = maxc;
    g.font = DEFAULT_FONT;
    g.direction = HORIZ_DIR;
    g.char_size = 1;
    g.hjust = LEFT_TEXT;
    g.vjust = TOP_TEXT;
}

void cleardevice() {
    GraphicsState& g = gs();
    if (ready()) std::fill(g.fb.begin(), g.fb.end(), uint8_t{0});
    g.texts.clear();
    g.cp_x = g.cp_y = 0;
}

// ---------------------------------------------------------------- screen and viewport

int getmaxx() {
    return gs().width - 1;
}
int getmaxy() {
    return gs().height - 1;
}
int getmaxcolor() {
    return gs().colours - 1;
}

void setviewport(int x1, int y1, int x2, int y2, bool clip) {
    GraphicsState& g = gs();
    if (x1 < 0 || y1 < 0 || x2 >= g.width || y2 >= g.height || x1 > x2 || y1 > y2) {
        g.result = grError;
        return;
    }
    g.vp = ViewportRect{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                        static_cast<int16_t>(y2), clip};
    g.cp_x = g.cp_y = 0;
}

void getviewsettings(viewporttype& vp) {
    const GraphicsState& g = gs();
    vp = viewporttype{g.vp.x1, g.vp.y1, g.vp.x2, g.vp.y2, g.vp.clip};
}

void clearviewport() {
    GraphicsState& g = gs();
    if (ready()) {
        fill_abs(g.vp.x1, g.vp.y1, g.vp.x2, g.vp.y2, 0, screen_clip(g));
        std::erase_if(g.texts, [&](const GraphicsText& t) {
            return t.x >= g.vp.x1 && t.x <= g.vp.x2 && t.y >= g.vp.y1 && t.y <= g.vp.y2;
        });
    }
    g.cp_x = g.cp_y = 0;
}

// ---------------------------------------------------------------- state

void setcolor(int colour) {
    gs().colour = static_cast<uint16_t>(colour);
}
int getcolor() {
    return gs().colour;
}
void setbkcolor(int colour) {
    gs().bkcolour = static_cast<uint16_t>(colour);
}
int getbkcolor() {
    return gs().bkcolour;
}

void setlinestyle(int style, unsigned pattern, int thickness) {
    GraphicsState& g = gs();
    if (style < SOLID_LINE || style > USERBIT_LINE || (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
        g.result = grError;
        return;
    }
    g.line_style = static_cast<uint16_t>(style);
    g.line_pattern = static_cast<uint16_t>(pattern);
    g.thickness = static_cast<uint16_t>(thickness);
}

void getlinesettings(linesettingstype& ls) {
    const GraphicsState& g = gs();
    ls = linesettingstype{g.line_style, g.line_pattern, g.thickness};
}

void setfillstyle(int pattern, int colour) {
    GraphicsState& g = gs();
    if (pattern < 0 || pattern > 12) {
        g.result = grError;
        return;
    }
    g.fill_pattern = static_cast<uint16_t>(pattern);
    g.fill_colour = static_cast<uint16_t>(colour);
}

void getfillsettings(fillsettingstype& fs) {
    const GraphicsState& g = gs();
    fs = fillsettingstype{g.fill_pattern, g.fill_colour};
}

void settextstyle(int font, int direction, int char_size) {
    GraphicsState& g = gs();
    // Only the built-in font exists: another font number falls back to it.
    if (font != DEFAULT_FONT) g.result = (font >= 1 && font <= 10) ? grFontNotFound : grInvalidFontNum;
    g.font = DEFAULT_FONT;
    if (direction == HORIZ_DIR || direction == VERT_DIR)
        g.direction = static_cast<uint16_t>(direction);
    else
        g.result = grError;
    g.char_size = static_cast<uint16_t>(std::clamp(char_size, 1, 10));
}

void settextjustify(int horiz, int vert) {
    GraphicsState& g = gs();
    if (horiz < 0 || horiz > 2 || vert < 0 || vert > 2) {
        g.result = grError;
        return;
    }
    g.hjust = static_cast<uint16_t>(horiz);
    g.vjust = static_cast<uint16_t>(vert);
}

void gettextsettings(textsettingstype& ts) {
    const GraphicsState& g = gs();
    ts = textsettingstype{g.font, g.direction, g.char_size, g.hjust, g.vjust};
}

// ---------------------------------------------------------------- drawing

void moveto(int x, int y) {
    GraphicsState& g = gs();
    g.cp_x = static_cast<int16_t>(x);
    g.cp_y = static_cast<int16_t>(y);
}

void moverel(int dx, int dy) {
    const GraphicsState& g = gs();
    moveto(g.cp_x + dx, g.cp_y + dy);
}

int getx() {
    return gs().cp_x;
}
int gety() {
    return gs().cp_y;
}

void line(int x1, int y1, int x2, int y2) {
    const GraphicsState& g = gs();
    const long long ox = g.vp.x1, oy = g.vp.y1;
    draw_line_abs(ox + x1, oy + y1, ox + x2, oy + y2);
}

void lineto(int x, int y) {
    const GraphicsState& g = gs();
    line(g.cp_x, g.cp_y, x, y);
    moveto(x, y);
}

void linerel(int dx, int dy) {
    const GraphicsState& g = gs();
    lineto(g.cp_x + dx, g.cp_y + dy);
}

void rectangle(int x1, int y1, int x2, int y2) {
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

void bar(int x1, int y1, int x2, int y2) {
    if (!ready()) return;
    const GraphicsState& g = gs();
    const uint8_t v = g.fill_pattern == EMPTY_FILL ? 0 : pixel_value(g.fill_colour);
    const long long ox = g.vp.x1, oy = g.vp.y1;
    fill_abs(ox + x1, oy + y1, ox + x2, oy + y2, v, draw_clip());
}

void putpixel(int x, int y, int colour) {
    if (!ready()) return;
    const GraphicsState& g = gs();
    plot(draw_clip(), static_cast<long long>(g.vp.x1) + x, static_cast<long long>(g.vp.y1) + y,
         pixel_value(static_cast<unsigned>(colour)));
}

// Reads the screen anywhere (the viewport's clipping does not apply to
// reading); 0 outside the screen.
unsigned getpixel(int x, int y) {
    if (!ready()) return 0;
    const GraphicsState& g = gs();
    const long long ax = static_cast<long long>(g.vp.x1) + x, ay = static_cast<long long>(g.vp.y1) + y;
    if (ax < 0 || ay < 0 || ax >= g.width || ay >= g.height) return 0;
    return g
        .fb[static_cast<std::size_t>(ay) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(ax)];
}

int textwidth(const std::string& text) {
    // Sizes are at most 10, so the product stays within int for any length.
    return static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF / 80)) * 8 * gs().char_size;
}

int textheight(const std::string&) {
    return 8 * gs().char_size;
}

void outtextxy(int x, int y, const std::string& text) {
    if (!ready() || text.empty()) return;
    const GraphicsState& g = gs();
    const long long w = 8LL * g.char_size * static_cast<long long>(text.size());
    const long long h = 8LL * g.char_size;
    // Box size on the screen: vertical text is h wide and w high.
    const long long bw = g.direction == VERT_DIR ? h : w;
    const long long bh = g.direction == VERT_DIR ? w : h;
    long long left = x, top = y;
    if (g.hjust == CENTER_TEXT)
        left -= bw / 2;
    else if (g.hjust == RIGHT_TEXT)
        left -= bw - 1;
    if (g.vjust == 1 /* centre */)
        top -= bh / 2;
    else if (g.vjust == BOTTOM_TEXT)
        top -= bh - 1;
    draw_text_abs(g.vp.x1 + left, g.vp.y1 + top, text);
    keep_text(g.vp.x1 + left, g.vp.y1 + top, text);
}

// Writes at the current point; left-justified horizontal text moves the
// current point to its end, bottom-justified vertical text to its top.
void outtext(const std::string& text) {
    const GraphicsState& g = gs();
    outtextxy(g.cp_x, g.cp_y, text);
    const int w = textwidth(text);
    if (g.direction == HORIZ_DIR && g.hjust == LEFT_TEXT)
        moveto(g.cp_x + w, g.cp_y);
    else if (g.direction == VERT_DIR && g.vjust == BOTTOM_TEXT)
        moveto(g.cp_x, g.cp_y - w);
}

// ---------------------------------------------------------------- images

unsigned imagesize(int x1, int y1, int x2, int y2) {
    const long long w = (x2 > x1 ? static_cast<long long>(x2) - x1 : static_cast<long long>(x1) - x2) + 1;
    const long long h = (y2 > y1 ? static_cast<long long>(y2) - y1 : static_cast<long long>(y1) - y2) + 1;
    if (w > 65536 || h > 65536) return 0;
    const long long bytes = 4 + bits_per_pixel() * ((w + 7) / 8) * h;
    return bytes >= 65536 ? 0u : static_cast<unsigned>(bytes);
}

void getimage(int x1, int y1, int x2, int y2, std::vector<uint8_t>& image) {
    GraphicsState& g = gs();
    image.clear();
    const long long ax1 = static_cast<long long>(g.vp.x1) + std::min(x1, x2);
    const long long ay1 = static_cast<long long>(g.vp.y1) + std::min(y1, y2);
    const long long w = static_cast<long long>(std::max(x1, x2)) - std::min(x1, x2) + 1;
    const long long h = static_cast<long long>(std::max(y1, y2)) - std::min(y1, y2) + 1;
    if (w > 4096 || h > 4096) {
        g.result = grError;
        return;
    }
    const int planes = bits_per_pixel();
    const long long row_bytes = (w + 7) / 8;
    image.assign(static_cast<std::size_t>(4 + planes * row_bytes * h), 0);
    image[0] = static_cast<uint8_t>(w & 0xFF);
    image[1] = static_cast<uint8_t>(w >> 8);
    image[2] = static_cast<uint8_t>(h & 0xFF);
    image[3] = static_cast<uint8_t>(h >> 8);
    const bool have = ready();
    std::size_t pos = 4;
    for (long long y = 0; y < h; ++y) {
        const long long sy = ay1 + y;
        for (int p = 0; p < planes; ++p) {
            for (long long x = 0; x < w; ++x) {
                const long long sx = ax1 + x;
                if (!have || sx < 0 || sy < 0 || sx >= g.width || sy >= g.height) continue;
                const uint8_t v = g.fb[static_cast<std::size_t>(sy * g.width + sx)];
                if ((v >> p) & 1)
                    image[pos + static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
            pos += static_cast<std::size_t>(row_bytes);
        }
    }
}

void putimage(int x, int y, const std::vector<uint8_t>& image, int op) {
    GraphicsState& g = gs();
    if (image.size() < 4 || op < COPY_PUT || op > NOT_PUT) {
        g.result = grError;
        return;
    }
    const long long w = image[0] | (image[1] << 8);
    const long long h = image[2] | (image[3] << 8);
    const int planes = bits_per_pixel();
    const long long row_bytes = (w + 7) / 8;
    if (static_cast<long long>(image.size()) < 4 + planes * row_bytes * h) {
        g.result = grError;
        return;
    }
    if (!ready()) return;
    const Clip c = draw_clip();
    const uint8_t mask = static_cast<uint8_t>(g.colours - 1);
    const long long ax = static_cast<long long>(g.vp.x1) + x, ay = static_cast<long long>(g.vp.y1) + y;
    for (long long row = 0; row < h; ++row) {
        const long long sy = ay + row;
        if (sy < c.y1 || sy > c.y2) continue;
        const std::size_t base = static_cast<std::size_t>(4 + row * planes * row_bytes);
        for (long long col = 0; col < w; ++col) {
            const long long sx = ax + col;
            if (sx < c.x1 || sx > c.x2) continue;
            uint8_t v = 0;
            for (int p = 0; p < planes; ++p)
                if ((image[base + static_cast<std::size_t>(p * row_bytes + col / 8)] >> (7 - col % 8)) & 1)
                    v = static_cast<uint8_t>(v | (1 << p));
            uint8_t& dst = g.fb[static_cast<std::size_t>(sy * g.width + sx)];
            switch (op) {
                case COPY_PUT:
                    dst = v;
                    break;
                case XOR_PUT:
                    dst = static_cast<uint8_t>((dst ^ v) & mask);
                    break;
                case OR_PUT:
                    dst = static_cast<uint8_t>((dst | v) & mask);
                    break;
                case AND_PUT:
                    dst = static_cast<uint8_t>(dst & v & mask);
                    break;
                case NOT_PUT:
                    dst = static_cast<uint8_t>(~v & mask);
                    break;
            }
        }
    }
}
