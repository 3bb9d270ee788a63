// The headless machine with graphics started, a printer that records every
// write, and helpers to decode printer streams and pictures.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/started_program.h"
#include "hosts/headless/headless.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/screen.h"
#include "program/text_windows/twindows.h"
#include "program/viewports/gprint.h"
#include "program/viewports/vports.h"

// Keeps the bytes, the size of every write, and can fail chosen calls.
struct RecordingPrinter : CapturePrinter {
    std::vector<std::size_t> calls;
    std::vector<int> failing_calls;  // 0-based numbers of the calls that fail (nothing taken)
    int write(const uint8_t* b, std::size_t n) override {
        int number = static_cast<int>(calls.size());
        calls.push_back(n);
        for (int f : failing_calls)
            if (f == number) return rt_device_write_fault;
        return CapturePrinter::write(b, n);
    }
};

inline std::vector<ScriptStep> key_script(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, steps, error)) << error;
    return steps;
}

// A fresh directory of this test (tests run in parallel).
inline std::filesystem::path fresh_tmp(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    std::filesystem::path d = std::filesystem::path(OBRAVIK_TEST_TMP) / "printing" / test / name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

inline std::string slurp_file(const std::filesystem::path& p) {
    std::string s;
    if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// A PNG read back as gray levels 0..255 (one byte per pixel).
struct GrayPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> gray;
    bool black(int x, int y) const { return gray[static_cast<std::size_t>(y) * width + x] < 128; }
};

inline bool read_png_gray(const std::filesystem::path& path, GrayPicture& pic) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_GRAY;
    pic.width = static_cast<int>(img.width);
    pic.height = static_cast<int>(img.height);
    pic.gray.assign(PNG_IMAGE_SIZE(img), 0);
    bool ok = png_image_finish_read(&img, nullptr, pic.gray.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

class GraphicsMachine : public StartedProgram<StartStage::exit_handling> {
  protected:
    std::shared_ptr<RecordingPrinter> printer_;

    void SetUp() override {
        printer_ = std::make_shared<RecordingPrinter>();
        start_program(Adapter::vga, 3, {}, "", printer_);
    }

    // Graphics as the program starts them for the result screen (640 x 350 on VGA).
    void start_screen() {
        init_VPorts(0, 0, std::string(OBRAVIK_DATA_DIR) + "/");
        ViewportRecord* vp = nullptr;
        open_screen_viewport(vp);
    }

    void keys(const std::string& script) { host_.set_script(key_script(script)); }
};

// A pattern with every colour, lone pixels, runs and an empty band.
inline void draw_test_pattern(int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned h = static_cast<unsigned>(x * 7919 + y * 104729 + x * y * 31);
            int colour =
                (h % 5 == 0 || x == y || x == width - 1 || y == 0) ? static_cast<int>(1 + h % 15) : 0;
            if (x >= 200 && x < 208) colour = 0;  // a blank band
            putpixel(x, y, colour);
        }
}
