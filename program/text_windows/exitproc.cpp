// How the program ends: the termination handler with its Polish message
// boxes, the way back from graphics, the final restoration of the text
// screen and the start confirmation; the program's own paths and the state
// of the printer.
#include "program/text_windows/exitproc.h"

#include <cstdio>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/module_state.h"
#include "platform/pckeys.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/legend.h"
#include "program/text_windows/screen.h"

ExitState exit_state;
static const ModuleStateRegistration exit_registration{"exit_state", exit_state};

namespace {
void (*graphics_closer)() = nullptr;

void close_graphics() {
    if (graphics_closer) graphics_closer();
}
}  // namespace

void set_graphics_closer(void (*close_graphics)()) {
    graphics_closer = close_graphics;
}

namespace {

constexpr std::size_t path_capacity = 80;

std::string program_directory() {
    std::string dir, name, ext;
    fsplit(program_path(), dir, name, ext);
    return dir;
}

const char* failure_text(int c) {
    switch (c) {
        case 200:
            return "Dzielenie przez zero.";
        case 202:
            return "Wyczerpano pojemnosc stosu programu.";
        case 203:
            return "Brak pamieci.";
        case 205:
            return "Nadmiar zmiennopozycyjny.";
        case 207:
            return "Niewlasciwa wartosc argumentu funkcji.";
        case 255:
            return "Bezwarunkowe przerwanie pracy programu - uzyto Ctrl_Break";
        default:
            break;
    }
    if (c >= 200 && c <= 254) return "Blad fatalny!";
    return "Blad operacji na pliku.";
}

// The run-time's own report of an unhandled error, on the standard output
// only: the screen stays as the user left it.
void runtime_report(int c, const char* what) {
    std::string line = "Runtime error " + std::to_string(c) + ": " + what;
    Machine& m = machine();
    m.stdout_copy += line;
    m.stdout_copy += '\n';
    if (m.echo_stdout) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

// What is left to do when the handler itself failed: graphics off, a clean
// text screen in the start attribute, the cursor shown.
void minimal_restore() {
    if (machine().g.active) closegraph();
    exit_state.graphics_active = false;
    textmode(screen_state.video_mode);
    normvideo();
    clrscr();
    set_cursor_visible(true);
}

}  // namespace

void init_exit_handling() {
    // The termination handler is exit_handler itself: main() hands it the
    // code of every run-time error that reaches it.
    exit_state.graphics_active = false;
    // The drivers' fallback directory: the program's directory with the
    // eleven characters before its final "/" taken away when it is longer
    // than that (a program kept in a ten-character subdirectory falls back
    // to the parent directory).
    std::string d = program_directory();
    if (d.size() > 11) d = d.substr(0, d.size() - 12) + d.back();
    // Linux paths are longer than the PC's: the directory is kept whole so that
    // it still names a directory that exists.
    exit_state.driver_fallback_dir = d;
}

std::string path_beside_program(const std::string& name) {
    // The name is a text of the program (at most 80 characters); the
    // directory is a Linux path and is kept whole, however long, so that the
    // help file is found wherever the program is installed.
    return program_directory() + cut(name, path_capacity);
}

int16_t printer_status() {
    uint8_t s = lpt_status();
    if (s & prn_io_error) return 4;
    if (s & prn_timeout) return 3;
    if (s & prn_out_of_paper) return 2;
    if (s & prn_selected) return 1;
    return 0;
}

void leave_graphics() {
    if (exit_state.graphics_active) close_graphics();
    renew_saved_screen();
    exit_state.graphics_active = false;
}

void restore_text_screen_at_exit() {
    if (exit_state.graphics_active) {
        close_graphics();
        exit_state.graphics_active = false;  // closed once, never twice
    }
    textmode(screen_state.video_mode);
    if (screen_state.saved_screen_count > 0) restore_all_screens();
    set_cursor_visible(true);
    clrscr();
}

void draw_backdrop() {
    textcolor(0);
    textbackground(7);
    clrscr();
    // 24 rows of 80 shade characters; row 25 stays free for the key legend.
    con_write(std::string(1920, static_cast<char>(0xB1)));
    textcolor(15);
    textbackground(0);
}

void confirm_start() {
    do {
        read_key();
    } while (keys_state.key_code != pckey::enter && keys_state.key_code != pckey::esc);
    if (keys_state.key_code == pckey::esc) {
        restore_text_screen_at_exit();
        program_exit(0);
    }
    draw_backdrop();
    save_screen();
}

int exit_handler(int c) {
    if (c == 0) return 0;
    try {
        if (c == rt_drive_not_ready) {
            message_wait_esc(tr(" stacja? "));
            runtime_report(c, "drive not ready");
            return c;
        }
        const std::string m = tr(failure_text(c));
        if (exit_state.graphics_active) {
            leave_graphics();
            restore_screen();  // the entry renewed above is not wanted any more
            set_cursor_visible(false);
        }
        if (c != rt_user_break)
            draw_box(m, tr("Poinformuj o tym bledzie autorow systemu."), screen_state.alert_colours, 3, 78, 2,
                     5);
        else
            draw_box(m, "", screen_state.alert_colours, 10, 70, 21, 23);
        show_key_legend(legend_any_key);
        read_key();
        restore_all_screens();
        normvideo();
        clrscr();
        set_cursor_visible(true);
        return 0;
    } catch (const RunError&) {
        // A failure while reporting one: no second report.
        minimal_restore();
        return 0;
    } catch (const ProgramExit& e) {
        // A deliberate end on the way (the graphics side's diagnostic).
        return e.code;
    }
}
