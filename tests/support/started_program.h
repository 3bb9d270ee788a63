// The program's modules started on a fresh headless machine in the order of
// program/driver/startup.h, through the stage a test program links, with every module
// state at its start value; and a host that keeps the screen at every wait.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "program/driver/startup.h"
#include "program/graphics_screen/keybar.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/legend.h"
#include "program/viewports/gprint.h"
#include "program/viewports/print_margin.h"

// A headless host that also keeps a copy of the screen at every wait for a key.
struct RecordingHost : HeadlessHost {
    struct Seen {
        std::array<uint8_t, 4000> text;
        int cursor_x, cursor_y;  // 1-based, absolute
        bool cursor_shown;
    };
    std::vector<Seen> seen;
    void pump(Machine& m, bool wait) override {
        if (wait && m.keys.empty())
            seen.push_back({m.text, m.cursor_col + 1, m.cursor_row + 1, m.cursor_start < 0x20});
        HeadlessHost::pump(m, wait);
    }
};

template <StartStage last, class HostType = HeadlessHost>
class StartedProgram : public ::testing::Test {
  protected:
    HostType host_;

    // A fresh machine with this adapter and text mode, the program's
    // arguments after its name, its path (none: the real one) and a printer
    // on the port, then the modules in their order.
    void start_program(Adapter adapter = Adapter::vga, uint8_t mode = 3,
                       const std::vector<std::string>& args = {}, const std::string& path = "",
                       std::shared_ptr<PrinterTarget> printer = nullptr) {
        machine().echo_stdout = false;
        reset_machine(adapter, mode);  // and every module state to its start value
        args_ = {"obravik"};
        args_.insert(args_.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : args_) argv.push_back(a.data());
        set_program_args(static_cast<int>(argv.size()), argv.data());
        set_program_path(path);
        host_ = HostType{};
        set_host(&host_);
        start_modules_through<last>(std::move(printer));
    }

    void TearDown() override {
        if constexpr (last >= StartStage::vports) {
            if (vports_state.vports_ready) close_VPorts();
            if (machine().g.active) closegraph();
            init_vports_module();
        }
        if constexpr (last >= StartStage::exit_handling) exit_state.graphics_active = false;
        machine().printer.reset();
        set_host(nullptr);
        set_program_path("");
        set_program_args(0, nullptr);
    }

  private:
    std::vector<std::string> args_;
};
