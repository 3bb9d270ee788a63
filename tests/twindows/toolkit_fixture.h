// The headless machine with the text toolkit started as the program starts it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/dos.h"
#include "hosts/headless/headless.h"
#include "platform/machine.h"
#include "twindows/exitproc.h"
#include "twindows/keys.h"
#include "twindows/screen.h"
#include "twindows/twindows.h"
#include "vports/vports.h"

#include "../support/started_program.h"

inline uint8_t char_at(const std::array<uint8_t, 4000>& t, int x, int y) {
    return t[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2)];
}
inline uint8_t attr_at(const std::array<uint8_t, 4000>& t, int x, int y) {
    return t[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2 + 1)];
}
inline std::string row_text(const std::array<uint8_t, 4000>& t, int y, int x1 = 1, int x2 = 80) {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += static_cast<char>(char_at(t, x, y));
    return s;
}
inline uint8_t char_at(int x, int y) { return char_at(machine().text, x, y); }
inline uint8_t attr_at(int x, int y) { return attr_at(machine().text, x, y); }
inline std::string row_text(int y, int x1 = 1, int x2 = 80) { return row_text(machine().text, y, x1, x2); }

class Toolkit : public StartedProgram<StartStage::exit_handling, RecordingHost> {
protected:
    void start(uint8_t mode = 3, const std::vector<std::string>& args = {}) {
        start_program(Adapter::vga, mode, args, "/opt/obravik/obravik");
    }
    void SetUp() override { start(); }

    void keys(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_key_script(script, steps, error)) << error;
        host_.set_script(std::move(steps));
    }

    // Tones as (hz, start) pairs, silences included.
    std::vector<std::pair<int, uint64_t>> tones() const {
        std::vector<std::pair<int, uint64_t>> t;
        for (const auto& e : host_.tones()) t.emplace_back(e.hz, e.start_ms);
        return t;
    }
};
