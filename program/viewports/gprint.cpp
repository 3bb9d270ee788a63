// The graphic screen print.  Every pixel whose colour is not 0 becomes a
// black dot.  Each printed line is one band of eight screen columns taken
// from the right edge of the screen, as single-density 8-dot graphics with
// one byte per screen row; on paper the screen's right edge is at the top.
//
// Every piece is handed to the printer as it is sent.  As with the run-time's
// unchecked writes, a failed write whose result is not looked at (the start
// of a line) holds back every later write until its result is taken: the
// next checked write then reports it and sends nothing.
#include "program/viewports/gprint.h"

#include <algorithm>
#include <string>

#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/module_state.h"
#include "platform/pckeys.h"
#include "platform/printer.h"
#include "program/text_windows/keys.h"
#include "program/viewports/vports.h"

PrintState print_state;
static const ModuleStateRegistration print_registration{"print_state", print_state};

namespace {

constexpr uint8_t pixel_bits[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
constexpr uint8_t esc = 0x1B;

// Sends without taking the result.
void send_unchecked(const std::string& bytes) {
    if (print_state.held_error != 0) return;
    print_state.held_error = lpt_write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Sends and sets the status.
void send(const std::string& bytes) {
    if (print_state.held_error != 0) {
        print_state.print_status = static_cast<uint16_t>(print_state.held_error);
        print_state.held_error = 0;
        return;
    }
    print_state.print_status =
        static_cast<uint16_t>(lpt_write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void send_byte(uint8_t b) {
    send(std::string(1, static_cast<char>(b)));
}

}  // namespace

void print_screen_area(int16_t x_max, int16_t y_max) {
    print_state.print_cancelled = false;
    print_state.held_error = 0;
    send(std::string{static_cast<char>(esc), '3', 24});
    if (print_state.print_status != 0) return;

    const int n = y_max + 1;  // columns of graphics per printed line
    std::string line_start(std::max<int>(print_margin_state.print_margin, 1), ' ');
    line_start += std::string{static_cast<char>(esc), '*', 0, static_cast<char>(std::max(n, 0) % 256),
                              static_cast<char>(std::max(n, 0) / 256)};

    for (int c = x_max; c >= 0; c -= 8) {
        send_unchecked(line_start);
        for (int y = 0; y <= y_max; ++y) {
            uint8_t b = 0;
            for (int k = 0; k < 8 && c - k >= 0; ++k)
                if (getpixel(c - k, y) != 0) b |= pixel_bits[k];
            send_byte(b);
            if (print_state.print_status != 0) return;
        }
        for (int k = 0; k < 16; ++k) {
            send_byte(0);
            if (print_state.print_status != 0) return;
        }
        send("\r\n");
        if (print_state.print_status != 0) return;
        if (keypressed()) {
            read_key_code();
            if (keys_state.window_key == pckey::esc) print_state.print_cancelled = true;
        }
        if (print_state.print_cancelled) break;
    }
    if (print_state.print_cancelled) send("*** Operation cancelled ***\r\n");
}

void print_graphics_screen() {
    vports_message(vports_state.vports_ready, vports_not_initialized);
    setviewport(0, 0, vports_state.max_x, vports_state.max_y, true);
    print_screen_area(vports_state.max_x, vports_state.max_y);
    activate_viewport();
}
