// The PC console, keyboard, loudspeaker and video BIOS over machine().
//
// The console keeps no state of its own: window, cursor and attribute live in
// the machine, so that code writing screen memory directly and code writing
// through the console see the same screen.
#include "platform/crt.h"

#include <algorithm>
#include <cstdio>

#include "platform/host.h"
#include "platform/key_journal.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/runtime.h"

namespace {

constexpr int columns = 80;
constexpr int rows = 25;

// Console bell: what writing character 7 sounds.
constexpr int bell_hz = 800;
constexpr int bell_ms = 150;

std::size_t cell_offset(int col, int row) {
    return static_cast<std::size_t>(row * columns + col) * 2;
}

void fill_cells(Machine& m, int col1, int col2, int row, uint8_t attr) {
    for (int c = col1; c <= col2; ++c) {
        std::size_t o = cell_offset(c, row);
        m.text[o] = ' ';
        m.text[o + 1] = attr;
    }
}

// A Ctrl-Break noted by a host acts at the next console input or output
// while the check is on; while it is off the break is dropped.
void break_point() {
    Machine& m = machine();
    if (!m.break_pending) return;
    m.break_pending = false;
    if (m.check_break) run_error(rt_user_break, "Ctrl-Break");
}

// Keep the cursor inside the window before the console writes at it (code
// that writes the machine directly may have put it anywhere).
void clamp_cursor(Machine& m) {
    m.cursor_col = std::clamp(m.cursor_col, m.win_x1, m.win_x2);
    m.cursor_row = std::clamp(m.cursor_row, m.win_y1, m.win_y2);
}

void scroll_window_up(Machine& m) {
    for (int r = m.win_y1; r < m.win_y2; ++r)
        for (int c = m.win_x1; c <= m.win_x2; ++c) {
            std::size_t to = cell_offset(c, r), from = cell_offset(c, r + 1);
            m.text[to] = m.text[from];
            m.text[to + 1] = m.text[from + 1];
        }
    fill_cells(m, m.win_x1, m.win_x2, m.win_y2, m.text_attr);
}

void line_feed(Machine& m) {
    if (m.cursor_row < m.win_y2)
        ++m.cursor_row;
    else
        scroll_window_up(m);
}

void bell() {
    sound(bell_hz);
    delay(bell_ms);
    nosound();
}

}  // namespace

// ---------------------------------------------------------------- console

void textmode(int mode) {
    Machine& m = machine();
    m.video_mode = static_cast<uint8_t>(mode & 0xFF);
    m.win_x1 = 0;
    m.win_y1 = 0;
    m.win_x2 = columns - 1;
    m.win_y2 = rows - 1;
    // Setting a mode through the BIOS clears the screen to light grey on
    // black; the console then returns to the attribute found at start.
    for (int r = 0; r < rows; ++r) fill_cells(m, 0, columns - 1, r, 0x07);
    m.text_attr = m.startup_attr;
    m.cursor_col = 0;
    m.cursor_row = 0;
    if (m.video_mode == MONO) {
        m.cursor_start = 12;
        m.cursor_end = 13;
    } else {
        m.cursor_start = 6;
        m.cursor_end = 7;
    }
}

int lastmode() {
    return machine().startup_mode;
}

void window(int x1, int y1, int x2, int y2) {
    // A window that does not fit the screen is ignored, as the console does.
    if (x1 < 1 || y1 < 1 || x2 > columns || y2 > rows || x1 > x2 || y1 > y2) return;
    Machine& m = machine();
    m.win_x1 = static_cast<uint8_t>(x1 - 1);
    m.win_y1 = static_cast<uint8_t>(y1 - 1);
    m.win_x2 = static_cast<uint8_t>(x2 - 1);
    m.win_y2 = static_cast<uint8_t>(y2 - 1);
    m.cursor_col = m.win_x1;
    m.cursor_row = m.win_y1;
}

void clrscr() {
    Machine& m = machine();
    for (int r = m.win_y1; r <= m.win_y2; ++r) fill_cells(m, m.win_x1, m.win_x2, r, m.text_attr);
    m.cursor_col = m.win_x1;
    m.cursor_row = m.win_y1;
}

void clreol() {
    Machine& m = machine();
    clamp_cursor(m);
    fill_cells(m, m.cursor_col, m.win_x2, m.cursor_row, m.text_attr);
}

void gotoxy(int x, int y) {
    Machine& m = machine();
    // A position outside the window is ignored.
    if (x < 1 || y < 1 || x - 1 > m.win_x2 - m.win_x1 || y - 1 > m.win_y2 - m.win_y1) return;
    m.cursor_col = static_cast<uint8_t>(m.win_x1 + x - 1);
    m.cursor_row = static_cast<uint8_t>(m.win_y1 + y - 1);
}

int wherex() {
    const Machine& m = machine();
    return m.cursor_col - m.win_x1 + 1;
}

int wherey() {
    const Machine& m = machine();
    return m.cursor_row - m.win_y1 + 1;
}

void textcolor(int colour) {
    Machine& m = machine();
    uint8_t fg = static_cast<uint8_t>(colour & 0x0F);
    if (colour & 0xF0) fg |= 0x80;  // above 15 (Blink = 128 added): blinking
    m.text_attr = static_cast<uint8_t>((m.text_attr & 0x70) | fg);
}

void textbackground(int colour) {
    Machine& m = machine();
    m.text_attr = static_cast<uint8_t>((m.text_attr & 0x8F) | ((colour & 0x07) << 4));
}

void normvideo() {
    machine().text_attr = machine().startup_attr;
}

uint8_t textattr() {
    return machine().text_attr;
}

void set_textattr(uint8_t attr) {
    machine().text_attr = attr;
}

uint16_t windmin() {
    const Machine& m = machine();
    return static_cast<uint16_t>((m.win_y1 << 8) | m.win_x1);
}

uint16_t windmax() {
    const Machine& m = machine();
    return static_cast<uint16_t>((m.win_y2 << 8) | m.win_x2);
}

void con_write(const std::string& text) {
    break_point();
    Machine& m = machine();
    clamp_cursor(m);
    for (unsigned char c : text) {
        switch (c) {
            case 7:
                bell();
                break;
            case 8:
                if (m.cursor_col > m.win_x1) --m.cursor_col;
                break;
            case 10:
                line_feed(m);
                break;
            case 13:
                m.cursor_col = m.win_x1;
                break;
            default: {
                std::size_t o = cell_offset(m.cursor_col, m.cursor_row);
                m.text[o] = c;
                m.text[o + 1] = m.text_attr;
                if (m.cursor_col < m.win_x2) {
                    ++m.cursor_col;
                } else {
                    m.cursor_col = m.win_x1;
                    line_feed(m);
                }
            }
        }
    }
}

void con_writeln(const std::string& text) {
    con_write(text + "\r\n");
}

void std_writeln(const std::string& text) {
    con_writeln(text);
    Machine& m = machine();
    m.stdout_copy += text;
    m.stdout_copy += '\n';
    if (m.echo_stdout) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void set_checkbreak(bool on) {
    machine().check_break = on;
}

bool checkbreak() {
    return machine().check_break;
}

// ---------------------------------------------------------------- keyboard

bool push_key(uint8_t ch, uint8_t scan) {
    return push_key(machine(), ch, scan);
}

void VirtualClockHost::pump(Machine& m, bool wait) {
    if (!wait || !m.keys.empty()) return;
    if (waits_ >= escapes_) throw ScriptExhausted{};
    ++waits_;
    push_key(m, 27);
}

void VirtualClockHost::sleep_ms(Machine& m, int ms) {
    if (ms > 0) m.clock_ms += static_cast<uint64_t>(ms);
}

bool keypressed() {
    break_point();
    if (const auto replayed = key_journal_next_pressed()) return *replayed;
    Machine& m = machine();
    bool pressed = m.pending_scan >= 0;
    if (!pressed) {
        host().pump(m, false);
        break_point();
        pressed = !m.keys.empty();
    }
    key_journal_note_pressed(pressed);
    return pressed;
}

uint8_t readkey() {
    break_point();
    if (const auto replayed = key_journal_next_key()) return *replayed;
    Machine& m = machine();
    if (m.pending_scan >= 0) {
        auto scan = static_cast<uint8_t>(m.pending_scan);
        m.pending_scan = -1;
        key_journal_note_key(scan);
        return scan;
    }
    while (m.keys.empty()) {
        host().present(m);
        lpt_idle();  // waiting for a key: a printout being sent is complete
        host().pump(m, true);
        break_point();
    }
    auto [ch, scan] = m.keys.front();
    m.keys.pop_front();
    if (ch == 0) m.pending_scan = scan;
    key_journal_note_key(ch);
    return ch;
}

void empty_type_ahead() {
    Machine& m = machine();
    host().flush(m);
    // The BIOS buffer is emptied; a second byte the console already took
    // from it (pending_scan) is not the buffer's and stays.
    m.keys.clear();
}

// ---------------------------------------------------------------- sound and time

void sound(int hz) {
    machine().tone_hz = hz;
    host().tone(hz);
}

void nosound() {
    machine().tone_hz = 0;
    host().tone(0);
}

void delay(int ms) {
    if (ms <= 0) return;
    host().sleep_ms(machine(), ms);
}

// ---------------------------------------------------------------- video BIOS

void bios_set_cursor_shape(uint8_t start_line, uint8_t end_line) {
    Machine& m = machine();
    m.cursor_start = start_line;
    m.cursor_end = end_line;
}

uint8_t bios_video_mode() {
    return machine().video_mode;
}

uint8_t* screen_memory() {
    return machine().text.data();
}
