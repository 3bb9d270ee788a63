// The body of the program: title screen, main menu, and the cycle that asks
// for P, classifies the region, draws the result screen and waits for the
// keys D (print), N (new data) and Esc (back to the menu).
#pragma once

#include <functional>

void run_program();
// Runs body (the program, or a part of it) and gives 0 after a normal end; a
// run-time error or a heap that cannot grant a request ends in the
// termination handler, whose exit status it gives.
int run_to_handler(const std::function<void()>& body);
// The parts of run_program: the title screens as drawn before the start is
// confirmed, and the main menu until "Koniec" (with the help file and the
// result colours set as at the start).
void draw_title_screens();
void run_main_menu();
// The cycle of P of the menu's second choice: the entry of P, its result
// screen with the keys D, N and Esc, until Esc.  from_result: it begins at
// the result screen of current_region.param_p (the page's P control).
void run_cycle(bool from_result);
// The reaction to "D" on the result screen.
void print_result_screen();
// The colour settings of the plot, the headline boxes and the bands, by the
// colour look (screen_state.is_mono); the driver applies them once at start.
void set_result_colours();
