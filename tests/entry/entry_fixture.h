// The headless machine with the text toolkit started as the program starts
// it, a key script, a copy of the screen at every wait for a key, and a
// scratch directory of its own for every test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/screen_rows.h"
#include "../support/started_program.h"
#include "hosts/headless/headless.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "program/entry/field.h"
#include "program/entry/help.h"
#include "program/entry/menu.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/legend.h"
#include "program/text_windows/screen.h"
#include "program/text_windows/twindows.h"

using ScreenImage = TextScreen;

template <StartStage last = StartStage::windows>
class EntryFixture : public StartedProgram<last, RecordingHost> {
  protected:
    using StartedProgram<last, RecordingHost>::host_;

    void start(uint8_t mode = 3) {
        field_state = {};
        menu_state = {};
        help_state = {};
        this->start_program(Adapter::vga, mode, {}, tmp_dir() + "/obravik");
        show_key_legend(
            legend_entry);  // as the program does before its first field: sets legend_state.legend_highlight
    }
    void SetUp() override { start(); }

    void keys(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_key_script(script, steps, error)) << error;
        host_.set_script(std::move(steps));
        host_.seen.clear();
    }
    const std::vector<RecordingHost::Seen>& seen() const { return host_.seen; }
    std::size_t steps_left() const { return host_.steps_left(); }

    // Tone frequencies in order, silences left out.
    std::vector<int> tone_list() const {
        std::vector<int> t;
        for (const auto& e : host_.tones())
            if (e.hz != 0) t.push_back(e.hz);
        return t;
    }

    // A scratch directory of this test alone (tests may run in parallel).
    static std::string tmp_dir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
        for (char& c : name)
            if (c == '/') c = '_';
        std::filesystem::path dir = std::filesystem::path(OBRAVIK_TEST_TMP) / "entry" / name;
        std::filesystem::create_directories(dir);
        return dir.string();
    }

    static void write_file(const std::string& path, const std::string& body) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << body;
    }
    static std::string read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A help file whose volume v has counts[v-1] lines "V<v> line <i>".
    static std::string help_text(const std::vector<int>& counts) {
        std::string out;
        for (std::size_t i = 0; i < counts.size(); ++i) out += (i ? " " : "") + std::to_string(counts[i]);
        out += "\n";
        for (std::size_t v = 0; v < counts.size(); ++v)
            for (int i = 1; i <= counts[v]; ++i)
                out += "V" + std::to_string(v + 1) + " line " + std::to_string(i) + "\n";
        return out;
    }
    // Writes the help file and makes it the program's; topic t shows volume v.
    std::string use_help_file(const std::string& body) {
        help_state.help_file_path = tmp_dir() + "/OBRAVIK.HLP";
        write_file(help_state.help_file_path, body);
        return help_state.help_file_path;
    }
};

using EntryTest = EntryFixture<>;
