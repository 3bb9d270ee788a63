/*
 * Leads the user from the title screens through the main menu into the cycle of entry, result and
 * printout. run_program sets the first P and hands over to run_main_menu, which loops until choice
 * 3; choice 2 enters run_cycle. P travels in current_region.param_p: the form edits it and the
 * result screen classifies and draws it. Printing reuses the box positions in result_state, so a
 * result screen must have been drawn before. run_to_handler wraps such a body and turns its
 * failures into an exit status.
 */
#include "program/driver/driver.h"

#include <new>

#include "core/region.h"
#include "platform/messages.h"
#include "platform/pckeys.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/driver/result.h"
#include "program/driver/screens.h"
#include "program/driver/textbox.h"
#include "program/entry/form.h"
#include "program/entry/help.h"
#include "program/graphics_screen/gstart.h"
#include "program/graphics_screen/keybar.h"
#include "program/plot/frame.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/legend.h"
#include "program/text_windows/screen.h"

namespace {

// The plot's look in colour and in monochrome: a black area, a thin solid
// frame, and the frame, axes and grid in white, yellow and green or all in
// light grey.
// clang-format off
constexpr PlotLook colour_plot{.background = 0, .frame = 15, .axis = 14, .grid = 2, .line_width = 1, .line_style = 0};
constexpr PlotLook mono_plot{.background = 0, .frame = 7, .axis = 7, .grid = 7, .line_width = 1, .line_style = 0};
// clang-format on

}  // namespace

// Each pass of the outer loop is one P. from_result skips the form in the first pass only.
void run_cycle(bool from_result) {
    for (;;) {
        if (!from_result) {
            // Entry of P.
            show_key_legend(legend_entry);
            set_cursor_visible(true);
            // A count of 0 puts topic 6 into slot 0 of the help topics; the step is not used.
            set_help_topics(0, 6, 0);
            begin_form(40, 5, tr(" Podaj wartosc parametru  P = a*v "), "");
            add_real_field("                 P                ", current_region.param_p, 16, 6);
            bool changed = false;
            run_form(changed, screen_state.entry_colours);
        }
        // Cleared after the first pass, so that "N" leads to the form even when the cycle began at
        // a result screen.
        from_result = false;

        show_result_screen(current_region.param_p);

        // Only N and Esc end this loop. D prints and waits on, and other keys are ignored, so the
        // same picture can be printed repeatedly.
        for (;;) {
            read_key();
            uint8_t k = upcase_key(keys_state.key_code);
            if (k == 'N') break;
            if (k == 'D') print_result_screen();
            if (k == pckey::esc) {
                leave_graphics();
                return;
            }
        }
        leave_graphics();  // "N": back to the entry, which shows the current P
    }
}

// draw_result_screen reads these values, so they must be set before the first result is drawn;
// run_main_menu does so ahead of its loop.
void set_result_colours() {
    if (screen_state.is_mono) {
        plot_state.plot_colours = mono_plot;
        result_state.title_fill = 0;
        result_state.axis_band_colour = 0;
    } else {
        plot_state.plot_colours = colour_plot;
        result_state.title_fill = 1;
        result_state.axis_band_colour = 12;
    }
    result_state.axis_band_thickness = 3;
}

// The printout is taken from a changed screen: in colour the boxes get a black fill and the Esc
// box names the end of printing, and afterwards both are put back. In monochrome title_fill is
// already 0, so nothing is redrawn.
void print_result_screen() {
    if (printer_status() != 1) {
        printer_failure_dialog(tr(" AWARIA DRUKARKI ? "));
        return;
    }
    if (!screen_state.is_mono) {
        draw_result_titles(result_state.headline_x, result_state.headline_y, result_state.headline_dy, 0);
        graph_text_box(result_state.esc_box_x, result_state.esc_box_y, tr("Esc - KONIEC DRUKU "),
                       {.text_colour = 15, .fill_colour = 0, .frame_colour = 15});
    }
    print_if_ready();
    // Must mirror the block before the printout; otherwise the screen would keep the black boxes
    // and the printing text while it waits for keys.
    if (!screen_state.is_mono) {
        draw_result_titles(result_state.headline_x, result_state.headline_y, result_state.headline_dy,
                           result_state.title_fill);
        graph_text_box(result_state.esc_box_x, result_state.esc_box_y, tr("Esc - koniec obl.  "),
                       {.text_colour = 0, .fill_colour = 7, .frame_colour = 7});
    }
    // A target that keeps the printout whole writes it now; one that could
    // not keep it (a full disk, a command that failed) says so at once.
    lpt_idle();
    if (printer_status() != 1) printer_failure_dialog(tr(" AWARIA DRUKARKI ? "));
}

void draw_title_screens() {
    show_title_screen(screens_state.title_screen_colours);
    draw_box("", "", screen_state.title_colours, 21, 60, 16, 20);
    // The attribute is background * 16 + text colour: 31 is 1 * 16 + 15, white on blue, and 15 is
    // white on black.
    int16_t attr = screen_state.is_mono ? 15 : 31;
    centred_text_line(17, attr, tr("KRESLENIE BRZEGU"));
    centred_text_line(18, attr, tr("OBSZARU STABILNOSCI ABSOLUTNEJ"));
    centred_text_line(19, attr, tr("METOD RUNGEGO-KUTTY"));
    draw_box("PROGRAM OBRAVIK", "", screen_state.title_colours, 30, 52, 21, 23);
}

void run_program() {
    draw_title_screens();
    confirm_start();
    current_region.param_p = 0.6L;
    run_main_menu();
}

// ProgramExit is not caught here and passes on to the caller, as does every exception other than
// RunError and bad_alloc.
int run_to_handler(const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const RunError& e) {
        return exit_handler(e.code);
    } catch (const std::bad_alloc&) {
        return exit_handler(rt_heap_overflow);
    }
}

void run_main_menu() {
    help_state.help_file_path = path_beside_program(tr("OBRAVIK.HLP"));
    set_result_colours();
    do {
        main_menu("OBRAVIK", 3, main_menu_items);
        switch (screens_state.menu_choice) {
            case 1:
                // Slot 1 gets topic 1 * 0 + 5 = 5 before the help opens.
                set_help_topics(1, 5, 0);
                show_help(1);
                break;
            case 2:
                renew_saved_screen();
                run_cycle(false);
                break;
            case 3:
                // main_menu also gives 3 when the user leaves the menu and confirms the end, so
                // both ways out restore the text screen here.
                restore_text_screen_at_exit();
                break;
            default:
                break;
        }
    } while (screens_state.menu_choice != 3);
}
