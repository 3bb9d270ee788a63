// The picture modules of the terminal host: a sixel picture (libsixel) and
// a picture drawn with symbols (libchafa).  Each is a loadable module, so the
// terminal host starts without their libraries and falls back without them.
#pragma once

#include <string>

#include "services/png.h"

// The sixel bytes of img with its exact palette; false when libsixel fails.
using SixelPictureFunction = bool (*)(const IndexedImage& img, std::string& out);
// img as rows of coloured symbols in cols x rows cells, one line of text per
// row; depth is a ColourDepth.  False when libchafa fails.
using SymbolsPictureFunction = bool (*)(const IndexedImage& img, int depth, int cols, int rows,
                                        std::string& out);

extern "C" bool obravik_sixel_picture(const IndexedImage& img, std::string& out);
extern "C" bool obravik_symbols_picture(const IndexedImage& img, int depth, int cols, int rows,
                                        std::string& out);
