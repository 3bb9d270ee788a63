// The animated GIF writer of the sweep (giflib): one global colour table
// (the screen's palette), a loop extension, and per frame the rectangle
// that differs from the frame before, drawn over it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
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

class GiflibWriter final : public GifWriter {
  public:
    explicit GiflibWriter(int delay_cs) : delay_cs_(std::clamp(delay_cs, 0, 65535)) {}
    ~GiflibWriter() override {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }

    bool add_frame(const IndexedImage& f, std::string& error) override {
        if (f.width <= 0 || f.height <= 0 ||
            f.pixels.size() != static_cast<std::size_t>(f.width) * f.height) {
            error = "GIF: a frame without a picture";
            return false;
        }
        if (!gif_ && !start(f, error)) return false;
        if (f.width != width_ || f.height != height_ || f.palette != palette_) {
            error = "GIF: a frame of another size or palette";
            return false;
        }
        // The rectangle that changed; the first frame is whole.  An
        // unchanged frame still gets one pixel, so that its delay counts.
        int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
        if (!last_.empty()) {
            left = width_, top = height_, right = -1, bottom = -1;
            for (int y = 0; y < height_; ++y) {
                const uint8_t* a = &f.pixels[static_cast<std::size_t>(y) * width_];
                const uint8_t* b = &last_[static_cast<std::size_t>(y) * width_];
                if (std::memcmp(a, b, static_cast<std::size_t>(width_)) == 0) continue;
                top = std::min(top, y);
                bottom = y;
                int x0 = 0, x1 = width_ - 1;
                while (a[x0] == b[x0]) ++x0;
                while (a[x1] == b[x1]) --x1;
                left = std::min(left, x0);
                right = std::max(right, x1);
            }
            if (right < 0) left = top = right = bottom = 0;
        }
        // Graphic control: kept in place (disposal 1), the delay, no transparency.
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = delay_cs_;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR ||
            EGifPutImageDesc(gif_, left, top, right - left + 1, bottom - top + 1, false, nullptr) ==
                GIF_ERROR) {
            error = gif_error("frame", gif_->Error);
            return false;
        }
        for (int y = top; y <= bottom; ++y) {
            auto* row = const_cast<GifPixelType*>(&f.pixels[static_cast<std::size_t>(y) * width_ + left]);
            if (EGifPutLine(gif_, row, right - left + 1) == GIF_ERROR) {
                error = gif_error("frame", gif_->Error);
                return false;
            }
        }
        last_ = f.pixels;
        return true;
    }

    bool finish(std::string& bytes, std::string& error) override {
        if (!gif_) {
            error = "GIF: no frames";
            return false;
        }
        int code = 0;
        const int r = EGifCloseFile(gif_, &code);
        gif_ = nullptr;
        if (r == GIF_ERROR) {
            error = gif_error("closing", code);
            return false;
        }
        bytes = std::move(out_);
        return true;
    }

    void take_bytes(std::string& bytes) override {
        bytes = std::move(out_);
        out_.clear();
    }

  private:
    bool start(const IndexedImage& f, std::string& error) {
        width_ = f.width;
        height_ = f.height;
        palette_ = f.palette;
        int bits = 1;
        while ((1u << bits) < palette_.size()) ++bits;
        if (bits > 8) {
            error = "GIF: more than 256 colours";
            return false;
        }
        std::vector<GifColorType> colours(1u << bits, GifColorType{0, 0, 0});
        for (std::size_t i = 0; i < palette_.size(); ++i)
            colours[i] = GifColorType{static_cast<GifByteType>(palette_[i] >> 16),
                                      static_cast<GifByteType>(palette_[i] >> 8),
                                      static_cast<GifByteType>(palette_[i])};
        int code = 0;
        gif_ = EGifOpen(&out_, gather, &code);
        if (!gif_) {
            error = gif_error("start", code);
            return false;
        }
        EGifSetGifVersion(gif_, true);
        ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
        const int r = map ? EGifPutScreenDesc(gif_, width_, height_, bits, 0, map) : GIF_ERROR;
        GifFreeMapObject(map);
        // The loop extension: NETSCAPE2.0, sub-block 1, loop count 0 (for ever).
        static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        if (r == GIF_ERROR || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof app, app) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
            error = gif_error("start", gif_->Error);
            return false;
        }
        return true;
    }

    int delay_cs_;
    GifFileType* gif_ = nullptr;
    std::string out_;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> palette_;
    std::vector<uint8_t> last_;
};

}  // namespace

extern "C" GifWriter* obravik_gif_writer(int delay_cs, std::string&) {
    return new GiflibWriter(delay_cs);
}
