// The page's program: the whole program on the web host, started again from
// the page after it ends, with what the page adds beside the screen: the P
// control that shows the result screen of its P at once, the numbers of the
// ranges panel as text, the page pictures of the printouts, links that
// open a state (#p=, #mono, #keys=), read at the start and again when the
// page asks (a link that changes the look or the keys), and the page's
// language: the program speaks it from its start, and when it changes the
// program is run again from the start of the run to the wait it was at,
// silently, on the keys it read (the keyboard's journal), so that the same
// screen comes back in the new language with everything under it.
#include <emscripten.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "batch/options.h"
#include "batch/report.h"
#include "batch/startup.h"
#include "core/region.h"
#include "hosts/shared/keyscript.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_printer.h"
#include "platform/dos.h"
#include "platform/key_journal.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/driver/driver.h"
#include "program/driver/result.h"
#include "program/driver/screens.h"
#include "program/graphics_screen/gstart.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/screen.h"

// clang-format off
// A link's option: 1 and its value's length in bytes in *len, or 0 when the
// link has no such option (the page has judged the link: a value longer
// than the page takes, or a malformed one, is not there).
EM_JS(int, page_option_length, (const char* name, int* len), {
    const v = obravikPage.option(UTF8ToString(name));
    if (v === null || v === undefined) return 0;
    HEAP32[len >> 2] = lengthBytesUTF8(v);
    return 1;
});
EM_JS(void, page_option_take, (const char* name, char* buf, int len), {
    stringToUTF8(obravikPage.option(UTF8ToString(name)), buf, len);
});
// A message in every language: its parts, one for each language, then what it is about.
EM_JS(void, page_message_begin, (), { obravikPage.message = {}; });
EM_JS(void, page_message_part, (const char* lang, const char* text), {
    obravikPage.message[UTF8ToString(lang)] = UTF8ToString(text);
});
EM_JS(void, page_bad_p, (const char* text, const char* reason), {
    obravikPage.badP(UTF8ToString(text), UTF8ToString(reason), obravikPage.message);
});
EM_JS(void, page_bad_keys, (), { obravikPage.badKeys(obravikPage.message); });
EM_JS(void, page_show_result, (const char* p, const char* ranges), {
    obravikPage.showResult(UTF8ToString(p), UTF8ToString(ranges));
});
EM_JS(void, page_printout, (const uint8_t* prn, int prn_len, const uint8_t* png, int png_len), {
    obravikPage.printout(HEAPU8.slice(prn, prn + prn_len), HEAPU8.slice(png, png + png_len));
});
EM_JS(void, page_started, (), { obravikPage.started(); });
EM_JS(void, page_replayed, (int reads, double ms, int diverged), {
    obravikPage.replayed({ reads, ms, diverged: !!diverged });
});
EM_JS(double, page_clock, (), { return performance.now(); });
// clang-format on

namespace {

WebHost web_host;
bool shown_result = false;
Real80 shown_p = 0;
std::string shown_text;  // the text of the P of the result screen told to the page
std::string live_text;   // the text of the P asked for, shown with its first result screen

// The run again in a new language: it replays the journal of the run
// before; the printouts that run made are not offered again.
bool replay_run = false;
int printouts_made = 0;  // by this run, replayed or not
int printouts_to_skip = 0;
// What the page hears at the first wait after a replay: how many reads it
// answered and in how long.
struct {
    bool pending = false;
    std::size_t reads = 0;
    double start_ms = 0;
} replay_report;

bool page_flag(const char* name, std::string& value) {
    int len = 0;
    if (!page_option_length(name, &len)) return false;
    std::string v(static_cast<std::size_t>(len) + 1, '\0');
    page_option_take(name, v.data(), len + 1);
    v.resize(static_cast<std::size_t>(len));
    value = std::move(v);
    return true;
}

std::string p_text_of(Real80 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.18Lg", p);
    return buf;
}

// A message of the program's said in every language there is, handed to
// the page, which shows the one of its language (and another after a change).
void hand_over_in_every_language(const std::function<std::string()>& say) {
    const std::string before = current_language();
    page_message_begin();
    for (const std::string& lang : language_names()) {
        set_language(lang);
        page_message_part(lang.c_str(), say().c_str());
    }
    set_language(before);
}

// Judges a P text as the field and the command line do; a bad one is told
// to the page by the kind of its fault, which the page says in its
// language, and in every language whole.
bool judge_p(const std::string& text, Real80& p) {
    std::string error;
    TextFault fault = TextFault::none;
    if (parse_p_value(text, p, error, &fault)) return true;
    hand_over_in_every_language([&] {
        Real80 q = 0;
        std::string e;
        parse_p_value(text, q, e);
        return e;
    });
    const char* reason = "other";
    switch (fault) {
        case TextFault::magnitude: reason = "magnitude"; break;
        case TextFault::exponent: reason = "exponent"; break;
        case TextFault::not_a_number: reason = "nan"; break;
        case TextFault::width: reason = "width"; break;
        case TextFault::empty: reason = "empty"; break;
        case TextFault::none: break;
    }
    page_bad_p(text.c_str(), reason);
    return false;
}

// The ranges panel's numbers beside the screen, from the code of --ranges.
void show_result_on_page(Real80 p, const std::string& p_text) {
    std::string ranges;
    try {
        ranges = ranges_text(current_region);
    } catch (const RunError& e) {
        ranges = "";
    }
    shown_result = true;
    shown_p = p;
    shown_text = p_text;
    page_show_result(p_text.c_str(), ranges.c_str());
}

// At every wait: the result screen the program shows is told to the page.
void on_wait() {
    if (replay_report.pending) {
        replay_report.pending = false;
        page_replayed(static_cast<int>(replay_report.reads), page_clock() - replay_report.start_ms,
                      key_journal_diverged());
    }
    if (!machine().g.active) {
        shown_result = false;
        return;
    }
    const Real80 p = current_region.param_p;
    if (shown_result && shown_p == p) return;
    show_result_on_page(p, live_text.empty() ? p_text_of(p) : live_text);
    live_text.clear();
}

// The program started at the result screen of a P from the page: behind it
// the main menu's backdrop, as after the start is confirmed; on it the keys
// of the cycle (D prints, N opens the entry with this P, Esc returns to the
// menu, with the cycle's choice marked).
void run_from_result(Real80 p, const std::string& p_text) {
    draw_title_screens();
    draw_backdrop();
    save_screen();
    set_result_colours();  // by the look, as at the program's start
    current_region.param_p = p;
    screens_state.menu_choice = 2;
    if (!replay_run) live_text = p_text;
    try {
        run_cycle(true);
    } catch (const RunError&) {
        // The run-time error box follows; the page shows this P without ranges.
        if (!live_text.empty()) {
            shown_result = true;
            shown_p = p;
            shown_text = p_text;
            page_show_result(p_text.c_str(), "");
            live_text.clear();
        }
        throw;
    }
    run_main_menu();
}

// One run of the program; gives its exit status, or sets request to what
// the page asked for while it ran.
int run_once(const CommandLine& cl, std::string& start_p, PageRequest& request) {
    int status = 0;
    request = {};
    try {
        // The run speaks the page's language; a replay gives the keys of
        // the run before it, anew in this language.
        set_language(WebHost::page_language());
        const double replay_start = page_clock();
        const std::size_t reads = replay_run ? key_journal_replay() : 0;
        if (!replay_run) key_journal_start();
        start_modules(cl, 3);
        machine().printer = std::make_shared<WebPrinter>([](const std::vector<uint8_t>& prn,
                                                            const std::vector<uint8_t>& png) {
            ++printouts_made;
            if (printouts_to_skip > 0) {
                --printouts_to_skip;
                return;
            }
            page_printout(prn.data(), static_cast<int>(prn.size()), png.data(), static_cast<int>(png.size()));
        });
        if (replay_run) replay_report = {true, reads, replay_start};
        page_started();
        status = run_to_handler([&] {
            if (!start_p.empty()) {
                Real80 p = 0;
                std::string error;
                parse_p_value(start_p, p, error);  // judged when it was asked for
                const std::string text = start_p;
                start_p.clear();
                run_from_result(p, text);
            } else {
                run_program();
            }
        });
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const WebPageRequest&) {
        request = web_host.accepted_request();
    } catch (const RunError& e) {
        std::fprintf(stderr, "obravik: run-time error %d while ending\n", e.code);
    }
    replay_run = false;
    replay_report.pending = false;
    if (request.kind == PageRequest::language) {
        // The same run again in the new language: the page hears the ranges
        // of the result screen again (they are said in the language), and the
        // text of a P asked for and not yet shown stays for its screen.
        replay_run = true;
        if (shown_result && live_text.empty()) live_text = shown_text;
        shown_result = false;
        printouts_to_skip = printouts_made;
        printouts_made = 0;
        return status;
    }
    printouts_to_skip = printouts_made = 0;
    live_text.clear();
    lpt_idle();
    web_host.tone(0);
    return status;
}

// The link's options: the look, the key script, the P to start with.
void read_link(CommandLine& cl, std::string& start_p) {
    std::string value;
    cl.mono = page_flag("mono", value);
    web_host.set_script({});
    if (page_flag("keys", value)) {
        std::vector<ScriptStep> steps;
        std::string error;
        if (parse_key_script(value, steps, error)) {
            web_host.set_script(std::move(steps));
        } else {
            auto say = [&] {
                std::vector<ScriptStep> ignored;
                std::string e;
                parse_key_script(value, ignored, e);
                return e;
            };
            hand_over_in_every_language(say);
            page_bad_keys();
        }
    }
    start_p.clear();
    if (page_flag("p", value)) {
        Real80 p = 0;
        if (judge_p(value, p)) start_p = value;
    }
}

}  // namespace

int main() {
    set_program_path("/obravik/obravik");
    set_host(&web_host);
    web_host.set_request_filter([](const std::string& text) {
        Real80 p = 0;
        return judge_p(text, p);
    });
    web_host.set_wait_hook(on_wait);

    CommandLine cl;
    std::string start_p;
    set_language(WebHost::page_language());  // the link's messages in it
    read_link(cl, start_p);
    for (;;) {
        PageRequest request;
        const std::string run_p = start_p;
        const int status = run_once(cl, start_p, request);
        if (request.kind == PageRequest::language) {
            start_p = run_p;
            continue;
        }
        if (request.kind == PageRequest::none) {
            // The end: a line on the page and a button to start again; a P
            // from the control starts with its result screen.
            for (;;) {
                if (web_host.ended(status)) break;
                if (web_host.take_request(request)) break;
            }
        }
        if (request.kind == PageRequest::restart) read_link(cl, start_p);
        if (request.kind == PageRequest::p) start_p = request.p_text;
    }
}
