// Pictures through the loadable modules: animated GIFs of the emulated
// screen (giflib, module "gif") and vector figures of a scene the caller
// makes (cairo, module "figure").  The libraries load only when such a picture
// is made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/png.h"

// Gathers the frames of an animated GIF that loops for ever.  Each frame is
// a whole screen; only the rectangle that changed from the frame before is
// stored, so a frame adds only what is new.
class GifWriter {
  public:
    virtual ~GifWriter() = default;
    // The first frame sets the size and the palette; every frame must keep them.
    virtual bool add_frame(const IndexedImage& frame, std::string& error) = 0;
    // The bytes of the whole file, once every frame is added (less what
    // take_bytes has taken).
    virtual bool finish(std::string& bytes, std::string& error) = 0;
    // Moves the bytes made so far into bytes, so that a long animation is
    // written as it is made and not kept whole.
    virtual void take_bytes(std::string& bytes) = 0;
};

// A writer with delay_ms between frames (kept in hundredths of a second,
// as the format does); nullptr with a message when giflib cannot load.
std::unique_ptr<GifWriter> open_gif_writer(int delay_ms, std::string& error);

// A figure of stability regions (the core's FigureScene: regions filled and
// outlined, a legend, axes through the origin with ticks, the stable real
// intervals marked on the real axis).  It is handed to the figure module as
// it is; nothing here reads it.
struct FigureScene;

enum class FigureFormat { svg, pdf, png };

// Loads the figure module; false with a message naming what to install.
bool figure_renderer_ready(std::string& error);

// The figure as the bytes of an SVG, a PDF (both 16 cm wide at equal
// scales) or a PNG at dpi dots per inch.  false with a message.
bool render_figure(const FigureScene& scene, FigureFormat format, int dpi, std::string& bytes,
                   std::string& error);

// The entry points of the modules.
extern "C" GifWriter* obravik_gif_writer(int delay_cs, std::string& error);
extern "C" bool obravik_render_figure(const FigureScene& scene, FigureFormat format, int dpi,
                                      std::string& bytes, std::string& error);
