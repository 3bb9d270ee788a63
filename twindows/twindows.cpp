// Text windows: the start-up of the text screen (display mode check, normal
// attribute, cleared screen), its reset to that state and the cursor shape.
#include "twindows/twindows.h"

#include "platform/crt.h"
#include "platform/runtime.h"
#include "twindows/keys.h"

uint16_t start_mode = 0;
uint8_t normal_attribute = 0;
uint8_t cursor_state = 0;

void init_windows() {
    uint8_t m = bios_video_mode();
    normal_attribute = 0;  // a display mode we do not know: black on black
    if (m == BW80 || m == MONO) {
        normal_attribute = 0x07;
    } else if (m == CO80) {
        normal_attribute = 0x17;
    } else if (m == BW40 || m == CO40) {
        // A 40-column display is not accepted: back to 80-column colour
        // text, and the program ends without a word.
        textmode(CO80);
        program_exit(0);
    }
    window_key = 0;
    window_key_scan = 0;
    window_key_code = 0;
    sound_on = true;

    start_mode = m;
    textmode(start_mode);
    set_textattr(normal_attribute);
    clrscr();
    set_checkbreak(false);
}

void close_all_windows() {
    textmode(start_mode);
    set_textattr(normal_attribute);
    set_cursor_shape(1);
}

void set_cursor_shape(uint8_t state) {
    if (state == 0)
        bios_set_cursor_shape(0x20, 0);
    else if (start_mode == MONO)
        bios_set_cursor_shape(12, 13);
    else
        bios_set_cursor_shape(6, 7);
    cursor_state = state;
}
