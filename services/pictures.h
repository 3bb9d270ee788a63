// Pictures through the loadable modules: animated GIFs of the emulated
// screen (giflib, module "gif") and vector figures of a scene the caller
// makes (cairo, module "figure").  The libraries load only when such a picture
// is made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/png.h"

// Makes the pieces of an animated GIF that loops for ever: the head (the
// screen's size and palette, the loop), one piece per frame and the tail,
// written one after the other.  Each frame is a whole screen; only the
// rectangle that differs from the frame before is stored, so a frame adds only
// what is new.  A frame's piece depends on that frame and the one before it
// alone, so the frames of one file can be encoded on several threads at once
// and written in their order.
class GifWriter {
  public:
    virtual ~GifWriter() = default;
    // The head of the file; the first frame sets the size and the palette,
    // which every frame keeps.  Called once, before any frame.
    virtual bool head(const IndexedImage& first, std::string& bytes, std::string& error) = 0;
    // The piece of frame f shown after before (nullptr for the first frame,
    // which is stored whole).  Changes nothing: callable from several threads.
    virtual bool frame(const IndexedImage& f, const IndexedImage* before, std::string& bytes,
                       std::string& error) const = 0;
    // The end of the file, after the last frame.
    virtual std::string tail() const = 0;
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
extern "C" bool obravik_gif_writer(int delay_cs, std::unique_ptr<GifWriter>& writer, std::string& error);
extern "C" bool obravik_render_figure(const FigureScene& scene, FigureFormat format, int dpi,
                                      std::string& bytes, std::string& error);
