// Keyboard input and beeps.  read_key is the reader of the program's own
// screens (type-ahead discarded, a beep before every wait); read_key_code is
// the text-window module's reader, which carries the Alt+G sound switch.
// Both drain every pending key, so that a burst counts as its last key.
#include "program/text_windows/keys.h"

#include "platform/crt.h"
#include "platform/module_state.h"
#include "platform/pckeys.h"

KeysState keys_state;
static const ModuleStateRegistration keys_registration{"keys_state", keys_state};

namespace {

constexpr uint16_t alt_g_code = 0x2200;

// count tones from the tone table, k = count down to 1, then a pause.
void play_tones(int count, int tone_ms, int pause_ms) {
    for (int k = count; k >= 1; --k) {
        sound(tone_table[k % 2]);
        delay(tone_ms);
        nosound();
    }
    delay(pause_ms);
}

}  // namespace

uint8_t upcase_key(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

void beep(int16_t count) {
    if (count <= 0) return;
    play_tones(count, 70, 50);
}

void warn_beep(uint8_t count) {
    if (!keys_state.sound_on || count == 0) return;
    play_tones(count, 50, 30);
}

void read_key() {
    empty_type_ahead();
    beep(1);
    do {
        uint8_t c = readkey();
        if (c == 0) {
            readkey();  // the second code of an extended key is not wanted here
            keys_state.key_code = 0;
        } else {
            keys_state.key_code = upcase_key(c);
        }
    } while (keypressed());
}

void wait_for_esc() {
    do {
        read_key();
    } while (keys_state.key_code != pckey::esc);
}

void read_key_code() {
    do {
        uint8_t c = readkey();
        keys_state.window_key_scan = 0;
        if (c == 0) keys_state.window_key_scan = readkey();
        keys_state.window_key = upcase_key(c);
        keys_state.window_key_code =
            static_cast<uint16_t>(keys_state.window_key + 256 * keys_state.window_key_scan);
    } while (keypressed());
    if (keys_state.window_key_code == alt_g_code) keys_state.sound_on = !keys_state.sound_on;
}
