// Build-time generator: reads an 8x16 PC Screen Font (PSF1 or PSF2, gzipped
// or plain) with its Unicode table and writes a C++ header with the 256
// glyphs of code page 437, each found through the code page's Unicode
// character (and a few look-alikes where the font has only those).
//
//   psf_cp437 OUT.h [FONT.psf.gz ...]     each glyph from the first font that has it
//
// The first font is the face; later ones (of the same family) fill the
// characters it lacks and those it draws with another character's shape.
// Glyphs the font lacks are marked missing; the window host draws those
// (the shade and block characters among them) itself.  Without any font the
// header says so and every glyph is missing.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Code page 437 to Unicode (the control range as the PC shows it).
const char32_t cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes tried when a font lacks the code page's own character.
const std::multimap<char32_t, char32_t> alternatives = {
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x03B5, 0x2208}, {0x03C6, 0x03D5},
    {0x03C6, 0x2205}, {0x03A3, 0x2211}, {0x03A9, 0x2126}, {0x2219, 0x00B7},
    {0x00A0, 0x0020}, {0x2302, 0x0394}, {0x03B4, 0x00F0}, {0x2320, 0x222B},
    {0x25BA, 0x25B6}, {0x25BA, 0x25B8}, {0x25C4, 0x25C0}, {0x25C4, 0x25C2},
};

bool read_all(const std::string& path, std::vector<uint8_t>& out) {
    gzFile f = gzopen(path.c_str(), "rb");  // reads plain files too
    if (!f) return false;
    uint8_t buf[8192];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    bool ok = n == 0;
    gzclose(f);
    return ok && !out.empty();
}

uint32_t le32(const std::vector<uint8_t>& d, std::size_t o) {
    return d[o] | (d[o + 1] << 8) | (d[o + 2] << 16) | (static_cast<uint32_t>(d[o + 3]) << 24);
}

struct Font {
    std::vector<std::vector<uint8_t>> glyphs;  // 16 rows each
    std::map<char32_t, std::size_t> index;     // Unicode -> glyph
};

// Decodes one UTF-8 character of the PSF2 table; false at a bad byte.
bool next_utf8(const std::vector<uint8_t>& d, std::size_t& i, std::size_t end, char32_t& c) {
    uint8_t b = d[i++];
    int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0) return false;
    c = more == 0 ? b : b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= end || (d[i] & 0xC0) != 0x80) return false;
        c = (c << 6) | (d[i++] & 0x3F);
    }
    return true;
}

bool parse_psf(const std::vector<uint8_t>& d, Font& font, std::string& error) {
    std::size_t count = 0, height = 0, offset = 0, bytes_per_glyph = 0;
    bool has_table = false, psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 1) ? 512 : 256;
        has_table = (d[2] & 6) != 0;
        height = d[3];
        bytes_per_glyph = height;
        offset = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        offset = le32(d, 8);
        has_table = le32(d, 12) & 1;
        count = le32(d, 16);
        bytes_per_glyph = le32(d, 20);
        height = le32(d, 24);
        if (le32(d, 28) != 8) {
            error = "glyphs are not 8 pixels wide";
            return false;
        }
    } else {
        error = "not a PSF font";
        return false;
    }
    if (height != 16 || bytes_per_glyph != 16) {
        error = "glyphs are not 16 pixels high";
        return false;
    }
    if (!has_table) {
        error = "the font has no Unicode table";
        return false;
    }
    std::size_t table = offset + count * bytes_per_glyph;
    if (table > d.size()) {
        error = "the font is cut short";
        return false;
    }
    for (std::size_t g = 0; g < count; ++g)
        font.glyphs.emplace_back(d.begin() + static_cast<long>(offset + g * 16),
                                 d.begin() + static_cast<long>(offset + g * 16 + 16));
    std::size_t i = table, g = 0;
    if (!psf2) {
        bool in_sequence = false;
        while (i + 1 < d.size() && g < count) {
            unsigned v = d[i] | (d[i + 1] << 8);
            i += 2;
            if (v == 0xFFFF) {
                ++g;
                in_sequence = false;
            } else if (v == 0xFFFE) {
                in_sequence = true;
            } else if (!in_sequence) {
                font.index.emplace(v, g);
            }
        }
    } else {
        bool in_sequence = false;
        while (i < d.size() && g < count) {
            if (d[i] == 0xFF) {
                ++g;
                ++i;
                in_sequence = false;
            } else if (d[i] == 0xFE) {
                ++i;
                in_sequence = true;
            } else {
                char32_t c;
                if (!next_utf8(d, i, d.size(), c)) {
                    error = "bad Unicode table";
                    return false;
                }
                if (!in_sequence) font.index.emplace(c, g);
            }
        }
    }
    return true;
}

// The font's glyph of a character, or of a look-alike; nullptr when it has neither.
const std::vector<uint8_t>* lookup(const Font& font, char32_t u) {
    auto it = font.index.find(u);
    if (it == font.index.end()) {
        auto range = alternatives.equal_range(u);
        for (auto a = range.first; a != range.second && it == font.index.end(); ++a)
            it = font.index.find(a->second);
    }
    return it == font.index.end() ? nullptr : &font.glyphs[it->second];
}

// NUL, space and the no-break space: blank on the PC, alike by nature.
bool blank(int c) {
    return c == 0x00 || c == 0x20 || c == 0xFF;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: psf_cp437 OUT.h [FONT ...]\n");
        return 2;
    }
    std::vector<Font> fonts;
    std::string used;
    for (int a = 2; a < argc; ++a) {
        std::vector<uint8_t> data;
        std::string error;
        if (!read_all(argv[a], data)) {
            std::fprintf(stderr, "psf_cp437: cannot read %s\n", argv[a]);
            continue;
        }
        Font f;
        if (!parse_psf(data, f, error)) {
            std::fprintf(stderr, "psf_cp437: %s: %s\n", argv[a], error.c_str());
            continue;
        }
        fonts.push_back(std::move(f));
        std::string name = argv[a];
        std::size_t slash = name.rfind('/');
        used += (used.empty() ? "" : ", ") + (slash == std::string::npos ? name : name.substr(slash + 1));
    }
    if (used.empty())
        std::fprintf(stderr, "psf_cp437: no usable console font; the window host draws boxes for text\n");

    std::string out;
    out += "// Generated by psf_cp437 from " + (used.empty() ? std::string("no font") : used) +
           "; do not edit.\n";
    out += "// Terminus Font (c) Dimitar Zhekov, SIL Open Font License 1.1.\n";
    out += "#pragma once\n#include <cstdint>\n\n";
    out +=
        std::string("inline constexpr bool cp437_font_loaded = ") + (used.empty() ? "false" : "true") + ";\n";
    out += "// 16 rows per character, bit 7 the leftmost pixel.\n";
    out += "inline constexpr uint8_t cp437_font_rows[256][16] = {\n";
    std::string present = "inline constexpr bool cp437_font_present[256] = {\n";
    // The glyph each font gives each character (nullptr: the font lacks it).
    std::vector<std::vector<const std::vector<uint8_t>*>> found(fonts.size());
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        found[f].assign(256, nullptr);
        for (int c = 0; c < 256; ++c) found[f][static_cast<std::size_t>(c)] = lookup(fonts[f], cp437[c]);
    }
    // Some fonts give two characters one shape (the double frame lines drawn
    // single, a triangle as an arrow).  Such a glyph is taken only when no
    // font of the set has a shape of the character's own.
    auto shared = [&](std::size_t f, int c) {
        const std::vector<uint8_t>* g = found[f][static_cast<std::size_t>(c)];
        for (int o = 0; o < 256; ++o) {
            const std::vector<uint8_t>* h = found[f][static_cast<std::size_t>(o)];
            if (o == c || !h || cp437[o] == cp437[c] || (blank(o) && blank(c))) continue;
            if (*h == *g) return true;
        }
        return false;
    };
    for (int c = 0; c < 256; ++c) {
        const std::vector<uint8_t>* glyph = nullptr;
        for (std::size_t f = 0; f < fonts.size() && !glyph; ++f)
            if (found[f][static_cast<std::size_t>(c)] && !shared(f, c))
                glyph = found[f][static_cast<std::size_t>(c)];
        for (std::size_t f = 0; f < fonts.size() && !glyph; ++f)
            glyph = found[f][static_cast<std::size_t>(c)];
        if (c == 0 && glyph) glyph = nullptr;  // NUL is a blank, whatever the font says
        out += "    {";
        for (int r = 0; r < 16; ++r) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02X%s", glyph ? (*glyph)[static_cast<std::size_t>(r)] : 0,
                          r < 15 ? "," : "");
            out += buf;
        }
        out += "},\n";
        present += (c == 0 || glyph) ? "    true,\n" : "    false,\n";
        if (!glyph && c != 0 && !used.empty())
            std::fprintf(stderr,
                         "psf_cp437: note: code page 437 character %02X (U+%04X) is not in the font\n", c,
                         static_cast<unsigned>(cp437[c]));
    }
    out += "};\n";
    present += "};\n";
    out += present;
    std::ofstream f(argv[1], std::ios::binary);
    f << out;
    if (!f) {
        std::fprintf(stderr, "psf_cp437: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
