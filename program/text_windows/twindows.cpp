// Text windows: the start-up of the text screen (display mode check, normal
// attribute, cleared screen), its reset to that state and the cursor shape.
#include "program/text_windows/twindows.h"

#include "platform/crt.h"
#include "platform/module_state.h"
#include "platform/runtime.h"
#include "program/text_windows/keys.h"

WindowsState windows_state;
static const ModuleStateRegistration windows_registration{"windows_state", windows_state};

void init_windows() {
    uint8_t m = bios_video_mode();
    windows_state.normal_attribute = 0;  // a display mode we do not know: black on black
    if (m == BW80 || m == MONO) {
        windows_state.normal_attribute = 0x07;
    } else if (m == CO80) {
        windows_state.normal_attribute = 0x17;
    } else if (m == BW40 || m == CO40) {
        // A 40-column display is not accepted: back to 80-column colour
        // text, and the program ends without a word.
        textmode(CO80);
        program_exit(0);
    }
    keys_state.window_key = 0;
    keys_state.window_key_scan = 0;
    keys_state.window_key_code = 0;
    keys_state.sound_on = true;

    windows_state.start_mode = m;
    textmode(windows_state.start_mode);
    set_textattr(windows_state.normal_attribute);
    clrscr();
    set_checkbreak(false);
}

void close_all_windows() {
    textmode(windows_state.start_mode);
    set_textattr(windows_state.normal_attribute);
    set_cursor_shape(1);
}

void set_cursor_shape(uint8_t state) {
    if (state == 0)
        bios_set_cursor_shape(0x20, 0);
    else if (windows_state.start_mode == MONO)
        bios_set_cursor_shape(12, 13);
    else
        bios_set_cursor_shape(6, 7);
    windows_state.cursor_state = state;
}
