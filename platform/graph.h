// Our graphics library: the operations under their conventional names, over
// the emulated adapter of machine().g.  Coordinates are 16-bit device pixels;
// after setviewport they are relative to the viewport's top-left corner and
// drawing is clipped to it when clipping is on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Driver codes.
enum GraphDriver : int {
    DETECT = 0,
    CGA = 1,
    MCGA = 2,
    EGA = 3,
    EGA64 = 4,
    EGAMONO = 5,
    IBM8514 = 6,
    HERCMONO = 7,
    ATT400 = 8,
    VGA = 9,
    PC3270 = 10,
};
// Modes used by the emulated adapters.
enum GraphMode : int {
    CGAC0 = 0,
    CGAC1 = 1,
    CGAC2 = 2,
    CGAC3 = 3,
    CGAHI = 4,
    EGALO = 0,
    EGAHI = 1,
    HERCMONOHI = 0,
    VGALO = 0,
    VGAMED = 1,
    VGAHI = 2,
};
// Result codes (graphresult).
enum GraphResult : int {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18,
};
enum LineStyle : int { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
enum LineWidth : int { NORM_WIDTH = 1, THICK_WIDTH = 3 };
enum FillPattern : int { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum TextJustH : int { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2 };
enum TextJustV : int { BOTTOM_TEXT = 0, /* CENTER_TEXT = 1, */ TOP_TEXT = 2 };
enum TextFont : int { DEFAULT_FONT = 0 };
enum TextDir : int { HORIZ_DIR = 0, VERT_DIR = 1 };
enum PutOp : int { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

struct viewporttype {
    int16_t left, top, right, bottom;
    bool clip;
};
struct linesettingstype {
    uint16_t linestyle, upattern, thickness;
};
struct fillsettingstype {
    uint16_t pattern, color;
};
struct textsettingstype {
    uint16_t font, direction, charsize, horiz, vert;
    bool operator==(const textsettingstype&) const = default;
};

// Set-up
void detectgraph(int& driver, int& mode);
void initgraph(int& driver, int& mode, const std::string& driver_dir);
std::string driver_file_name(int driver);  // the driver file of a driver code, "" for none
int graphresult();                         // last result; reading it resets it to grOk
std::string grapherrormsg(int code);
void setgraphmode(int mode);
int getgraphmode();
void closegraph();
void graphdefaults();
void cleardevice();

// Screen and viewport
int getmaxx();
int getmaxy();
int getmaxcolor();
void setviewport(int x1, int y1, int x2, int y2, bool clip);
void getviewsettings(viewporttype& vp);
void clearviewport();

// State
void setcolor(int colour);
int getcolor();
void setbkcolor(int colour);
int getbkcolor();
void setlinestyle(int style, unsigned pattern, int thickness);
void getlinesettings(linesettingstype& ls);
void setfillstyle(int pattern, int colour);
void getfillsettings(fillsettingstype& fs);
void settextstyle(int font, int direction, int char_size);
void settextjustify(int horiz, int vert);
void gettextsettings(textsettingstype& ts);

// Drawing
void moveto(int x, int y);
void moverel(int dx, int dy);
int getx();
int gety();
void lineto(int x, int y);
void linerel(int dx, int dy);
void line(int x1, int y1, int x2, int y2);
void rectangle(int x1, int y1, int x2, int y2);
void bar(int x1, int y1, int x2, int y2);
void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);
void outtextxy(int x, int y, const std::string& text);
void outtext(const std::string& text);
int textwidth(const std::string& text);
int textheight(const std::string& text);

// Images.  imagesize gives the bytes getimage stores for the rectangle, or 0
// when that is 64 KB or more.
unsigned imagesize(int x1, int y1, int x2, int y2);
void getimage(int x1, int y1, int x2, int y2, std::vector<uint8_t>& image);
void putimage(int x, int y, const std::vector<uint8_t>& image, int op);

// Outside the library proper: the built-in 8x8 font (glyph rows, bit 7 leftmost).
const uint8_t* font8x8_glyph(unsigned char c);
