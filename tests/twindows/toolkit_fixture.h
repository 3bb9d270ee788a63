// The headless machine with the text toolkit started as the program starts it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../support/screen_rows.h"
#include "../support/started_program.h"
#include "hosts/headless/headless.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/screen.h"
#include "program/text_windows/twindows.h"
#include "program/viewports/vports.h"

// Base for the toolkit tests. SetUp starts the program in colour mode 3, and a test may call start
// again for another mode, other arguments or a fresh screen.
class Toolkit : public StartedProgram<StartStage::exit_handling, RecordingHost> {
  protected:
    void start(uint8_t mode = 3, const std::vector<std::string>& args = {}) {
        start_program(Adapter::vga, mode, args, "/opt/obravik/obravik");
    }
    void SetUp() override { start(); }

    // ASSERT_TRUE leaves just this helper when a script cannot be parsed: the failure is recorded
    // and no keys are set, but the calling test runs on.
    void keys(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_key_script(script, steps, error)) << error;
        host_.set_script(std::move(steps));
    }

    // Tones as (hz, start) pairs, silences included.
    std::vector<std::pair<int, uint64_t>> tones() const {
        std::vector<std::pair<int, uint64_t>> t;
        // The start times are kept beside the pitch so that tests can check timing as well as the
        // notes.
        for (const auto& e : host_.tones()) t.emplace_back(e.hz, e.start_ms);
        return t;
    }
};
