// The emulated VGA at 640 x 350 with the result screen's colours, as the
// program has them before it draws a result screen.
#pragma once

#include "platform/graph.h"
#include "platform/machine.h"
#include "program/driver/driver.h"

// False when the graphics did not start.
inline bool start_result_vga() {
    reset_machine();
    int driver = DETECT, mode = 0;
    initgraph(driver, mode, OBRAVIK_DATA_DIR);
    if (graphresult() != grOk) return false;
    setgraphmode(VGAMED);
    setbkcolor(0);
    set_result_colours();
    return graphresult() == grOk;
}
