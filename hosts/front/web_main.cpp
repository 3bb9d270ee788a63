// The page's program: the whole program on the web host, started again from
// the page after it ends, with what the page adds beside the screen: the P
// control that shows the result screen of its P at once, the numbers of the
// ranges panel as text, the page pictures of the printouts, and links that
// open a state (#p=, #mono, #keys=).
#include <emscripten.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "program/driver/driver.h"
#include "batch/options.h"
#include "core/region.h"
#include "batch/report.h"
#include "program/driver/result.h"
#include "batch/startup.h"
#include "program/graphics_screen/gstart.h"
#include "hosts/shared/keyscript.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_printer.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"

// clang-format off
EM_JS(int, page_option, (const char* name, char* buf, int len), {
    const v = obravikPage.option(UTF8ToString(name));
    if (v === null || v === undefined) return 0;
    stringToUTF8(v, buf, len);
    return 1;
});
EM_JS(void, page_message, (const char* text), { obravikPage.message(UTF8ToString(text)); });
EM_JS(void, page_show_result, (const char* p, const char* ranges), {
    obravikPage.showResult(UTF8ToString(p), UTF8ToString(ranges));
});
EM_JS(void, page_printout, (const uint8_t* prn, int prn_len, const uint8_t* png, int png_len), {
    obravikPage.printout(HEAPU8.slice(prn, prn + prn_len), HEAPU8.slice(png, png + png_len));
});
EM_JS(void, page_started, (), { obravikPage.started(); });
// clang-format on

namespace {

WebHost web_host;
bool shown_result = false;
Real80 shown_p = 0;

bool page_flag(const char* name, std::string& value) {
    std::vector<char> buf(8192);
    if (!page_option(name, buf.data(), static_cast<int>(buf.size()))) return false;
    value = buf.data();
    return true;
}

std::string p_text_of(Real80 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.18Lg", p);
    return buf;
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
    page_show_result(p_text.c_str(), ranges.c_str());
}

// At every wait: the result screen the program shows is told to the page.
void on_wait() {
    if (!machine().g.active) {
        shown_result = false;
        return;
    }
    const Real80 p = current_region.param_p;
    if (!shown_result || shown_p != p) show_result_on_page(p, p_text_of(p));
}

// The result screen of a P from the page, as the program's cycle shows it;
// D prints, any other key leaves it for the main menu, as Esc does.
void live_result(Real80 p, const std::string& p_text) {
    set_result_colours();  // by the look, as at the program's start
    try {
        show_result_screen(p);
    } catch (const RunError&) {
        // The run-time error box follows; the page shows this P without ranges.
        shown_result = true;
        shown_p = p;
        page_show_result(p_text.c_str(), "");
        throw;
    }
    show_result_on_page(p, p_text);
    for (;;) {
        read_key();
        uint8_t k = upcase_key(keys_state.key_code);
        if (k == 'D') {
            print_result_screen();
            continue;
        }
        break;
    }
    leave_graphics();
}

// One run of the program; gives its exit status, or sets request to the P
// text that the page asked for while it ran.
int run_once(const CommandLine& cl, std::string& start_p, bool& requested) {
    int status = 0;
    requested = false;
    try {
        start_modules(cl, 3);
        machine().printer = std::make_shared<WebPrinter>([](const std::vector<uint8_t>& prn,
                                                            const std::vector<uint8_t>& png) {
            page_printout(prn.data(), static_cast<int>(prn.size()), png.data(), static_cast<int>(png.size()));
        });
        page_started();
        status = run_to_handler([&] {
            if (!start_p.empty()) {
                Real80 p = 0;
                std::string error;
                parse_p_value(start_p, p, error);  // judged when it was asked for
                const std::string text = start_p;
                start_p.clear();
                draw_title_screens();
                live_result(p, text);
                run_main_menu();
            } else {
                run_program();
            }
        });
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const WebPageRequest&) {
        start_p = web_host.accepted_request();
        requested = true;
    } catch (const RunError& e) {
        std::fprintf(stderr, "obravik: run-time error %d while ending\n", e.code);
    }
    lpt_idle();
    web_host.tone(0);
    return status;
}

}  // namespace

int main() {
    set_program_path("/obravik/obravik");
    set_host(&web_host);
    web_host.set_request_filter([](const std::string& text) {
        Real80 p = 0;
        std::string error;
        if (parse_p_value(text, p, error)) return true;
        page_message(error.c_str());
        return false;
    });
    web_host.set_wait_hook(on_wait);

    CommandLine cl;
    std::string value;
    cl.mono = page_flag("mono", value);
    if (page_flag("keys", value)) {
        std::vector<ScriptStep> steps;
        std::string error;
        if (parse_key_script(value, steps, error))
            web_host.set_script(std::move(steps));
        else
            page_message(("#keys: " + error).c_str());
    }
    std::string start_p;
    if (page_flag("p", value)) {
        Real80 p = 0;
        std::string error;
        if (parse_p_value(value, p, error))
            start_p = value;
        else
            page_message(("#p: " + error).c_str());
    }

    for (;;) {
        bool requested = false;
        const int status = run_once(cl, start_p, requested);
        if (requested) continue;
        // The end: a line on the page and a button to start again; a P
        // from the control starts with its result screen.
        for (;;) {
            if (web_host.ended(status)) break;
            if (web_host.take_request(start_p)) break;
        }
    }
}
