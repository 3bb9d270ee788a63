// Start-up of the modules, once and in the program's fixed order.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/machine.h"
#include "program/driver/screens.h"
#include "program/graphics_screen/gstart.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/screen.h"
#include "program/text_windows/twindows.h"
#include "program/viewports/vports.h"

struct PrinterTarget;

// The modules that start, in their order; each stage needs the ones before it.
enum class StartStage {
    windows,          // the text toolkit and the text windows, then the printer port
    vports,           // the viewports
    exit_handling,    // run-time errors and the end of the program
    screens,          // the program screens
    graphics_screen,  // the graphics screen services
};

// Starts the modules on the machine as it is, through stage last (the
// program: all of them; a test of the lower layers: the ones it links).  A
// stage left out is not even named, so a program without its layer links.
template <StartStage last = StartStage::graphics_screen>
void start_modules_through(std::shared_ptr<PrinterTarget> printer) {
    init_text_toolkit();
    init_windows();
    machine().printer = std::move(printer);
    if constexpr (last >= StartStage::vports) init_vports_module();
    if constexpr (last >= StartStage::exit_handling) init_exit_handling();
    if constexpr (last >= StartStage::screens) init_screens();
    if constexpr (last >= StartStage::graphics_screen) init_gscreen();
}
