// The animated GIF writer of the sweep (giflib): one global colour table
// (the screen's palette), a loop extension, and per frame the rectangle
// that differs from the frame before, drawn over it, each frame encoded
// apart so that the frames of a file can be made at once.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services/pictures.h"

namespace {

int gather(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
}

std::string gif_error(const char* what, int code) {
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + what + ": " + (text ? text : "error " + std::to_string(code));
}

// The frame that changed: the rectangle where f differs from before (the
// whole frame for the first).  An unchanged frame still gets one pixel, so
// that its delay counts.
struct Rect {
    int left, top, right, bottom;
};

Rect changed_rect(const IndexedImage& f, const IndexedImage* before) {
    const int width = f.width, height = f.height;
    if (!before) return {0, 0, width - 1, height - 1};
    Rect r{width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = &f.pixels[static_cast<std::size_t>(y) * width];
        const uint8_t* b = &before->pixels[static_cast<std::size_t>(y) * width];
        if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) continue;
        r.top = std::min(r.top, y);
        r.bottom = y;
        int x0 = 0, x1 = width - 1;
        while (a[x0] == b[x0]) ++x0;
        while (a[x1] == b[x1]) --x1;
        r.left = std::min(r.left, x0);
        r.right = std::max(r.right, x1);
    }
    if (r.right < 0) r = {0, 0, 0, 0};
    return r;
}

// A giflib encoder writing into a string, closed on every way out.
class GifStream {
  public:
    GifStream() = default;
    ~GifStream() {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }
    GifStream(const GifStream&) = delete;
    GifStream& operator=(const GifStream&) = delete;

    // Opens the stream and writes the screen: header, size, global colour
    // table of 2^bits colours.
    bool open(int width, int height, int bits, const std::vector<GifColorType>& colours, std::string& error) {
        int code = 0;
        gif_ = EGifOpen(&out_, gather, &code);
        if (!gif_) {
            error = gif_error("start", code);
            return false;
        }
        EGifSetGifVersion(gif_, true);
        ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
        const int r = map ? EGifPutScreenDesc(gif_, width, height, bits, 0, map) : GIF_ERROR;
        GifFreeMapObject(map);
        if (r == GIF_ERROR) {
            error = gif_error("start", gif_->Error);
            return false;
        }
        return true;
    }

    GifFileType* get() const { return gif_; }
    std::string& out() { return out_; }

  private:
    GifFileType* gif_ = nullptr;
    std::string out_;
};

class GiflibWriter final : public GifWriter {
  public:
    explicit GiflibWriter(int delay_cs) : delay_cs_(std::clamp(delay_cs, 0, 65535)) {}

    bool head(const IndexedImage& f, std::string& bytes, std::string& error) override {
        if (!whole(f, error)) return false;
        width_ = f.width;
        height_ = f.height;
        palette_ = f.palette;
        bits_ = 1;
        while ((1u << bits_) < palette_.size()) ++bits_;
        if (bits_ > 8) {
            error = "GIF: more than 256 colours";
            return false;
        }
        colours_.assign(1u << bits_, GifColorType{0, 0, 0});
        for (std::size_t i = 0; i < palette_.size(); ++i)
            colours_[i] = GifColorType{static_cast<GifByteType>(palette_[i] >> 16),
                                       static_cast<GifByteType>(palette_[i] >> 8),
                                       static_cast<GifByteType>(palette_[i])};
        GifStream gif;
        if (!gif.open(width_, height_, bits_, colours_, error)) return false;
        // The loop extension: NETSCAPE2.0, sub-block 1, loop count 0 (for ever).
        static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif.get(), sizeof app, app) == GIF_ERROR ||
            EGifPutExtensionBlock(gif.get(), sizeof loop, loop) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif.get()) == GIF_ERROR) {
            error = gif_error("start", gif.get()->Error);
            return false;
        }
        bytes = std::move(gif.out());
        started_ = true;
        return true;
    }

    bool frame(const IndexedImage& f, const IndexedImage* before, std::string& bytes,
               std::string& error) const override {
        if (!whole(f, error)) return false;
        if (!started_) {
            error = "GIF: a frame before the head";
            return false;
        }
        if (!fits(f) || (before && !fits(*before))) {
            error = "GIF: a frame of another size or palette";
            return false;
        }
        const Rect r = changed_rect(f, before);
        // The frame is encoded on a stream of its own, whose screen is the
        // file's: its image starts a fresh compression there as in the file,
        // so its bytes after the screen are the frame's piece of the file.
        GifStream gif;
        if (!gif.open(width_, height_, bits_, colours_, error)) return false;
        const std::size_t screen_end = gif.out().size();
        // Graphic control: kept in place (disposal 1), the delay, no transparency.
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = delay_cs_;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR ||
            EGifPutImageDesc(gif.get(), r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, false,
                             nullptr) == GIF_ERROR) {
            error = gif_error("frame", gif.get()->Error);
            return false;
        }
        for (int y = r.top; y <= r.bottom; ++y) {
            auto* row = const_cast<GifPixelType*>(&f.pixels[static_cast<std::size_t>(y) * width_ + r.left]);
            if (EGifPutLine(gif.get(), row, r.right - r.left + 1) == GIF_ERROR) {
                error = gif_error("frame", gif.get()->Error);
                return false;
            }
        }
        bytes.assign(gif.out(), screen_end, std::string::npos);
        return true;
    }

    // The trailer, as closing a stream writes it.
    std::string tail() const override { return ";"; }

  private:
    static bool whole(const IndexedImage& f, std::string& error) {
        if (f.width <= 0 || f.height <= 0 ||
            f.pixels.size() != static_cast<std::size_t>(f.width) * f.height) {
            error = "GIF: a frame without a picture";
            return false;
        }
        return true;
    }
    bool fits(const IndexedImage& f) const {
        return f.width == width_ && f.height == height_ && f.palette == palette_ &&
               f.pixels.size() == static_cast<std::size_t>(width_) * height_;
    }

    int delay_cs_;
    bool started_ = false;
    int width_ = 0, height_ = 0, bits_ = 1;
    std::vector<uint32_t> palette_;
    std::vector<GifColorType> colours_;
};

}  // namespace

extern "C" bool obravik_gif_writer(int delay_cs, std::unique_ptr<GifWriter>& writer, std::string&) {
    writer = std::make_unique<GiflibWriter>(delay_cs);
    return true;
}
