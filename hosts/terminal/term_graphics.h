// The graphics screen in a terminal: sixel (libsixel, with the exact
// palette), the kitty graphics protocol, or coloured symbols (libchafa).
#pragma once

#include <string>

#include "hosts/terminal/cells.h"
#include "services/png.h"

enum class GraphicsProtocol { sixel, kitty, symbols };

struct TermGeometry {
    int cols = 80, rows = 25;              // the terminal's size in cells
    int cell_w = 0, cell_h = 0;            // pixels of a cell; 0 when the terminal does not say
    int sixel_max_w = 0, sixel_max_h = 0;  // the largest sixel picture; 0: not told (1000 x 1000)
};

// Where the picture goes: a 4:3 block of cells, centred; a sixel picture
// no larger than the terminal takes.
struct PictureBox {
    int top = 1, left = 1;  // 1-based cell of the top-left corner
    int cols = 0, rows = 0;
    int pixel_w = 0, pixel_h = 0;  // the picture's size in pixels (sixel)
};
PictureBox picture_box(const TermGeometry& g, GraphicsProtocol p);

// The bytes that clear the terminal and show the picture.
std::string graphics_picture(const IndexedImage& img, GraphicsProtocol p, ColourDepth depth,
                             const TermGeometry& g);

// The picture scaled by nearest neighbour to w x h (the palette kept).
IndexedImage scale_nearest(const IndexedImage& img, int w, int h);

// Base64 (the kitty protocol's payload).
std::string base64(const unsigned char* data, std::size_t n);

// Which protocols are built in.
bool sixel_built_in();
bool symbols_built_in();
