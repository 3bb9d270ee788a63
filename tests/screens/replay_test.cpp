// The program run again from its start on the keyboard's journal, in the
// other language, comes to the same screen as the same road typed in that
// language: the page's language switch keeps the program where it was.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "batch/exit_status.h"
#include "batch/options.h"
#include "batch/tasks.h"
#include "hosts/headless/headless.h"
#include "hosts/shared/keyscript.h"
#include "platform/dos.h"
#include "platform/key_journal.h"
#include "platform/machine.h"
#include "platform/messages.h"

namespace {

// What the user sees at a wait: the text screen with its cursor, or the
// graphics screen.
struct Seen {
    bool graphics = false;
    std::array<uint8_t, 4000> text{};
    int cursor_col = 0, cursor_row = 0;
    bool cursor_shown = false;
    std::vector<uint8_t> pixels;
    bool operator==(const Seen&) const = default;
};

Seen seen_now() {
    const Machine& m = machine();
    Seen s;
    s.graphics = m.g.active;
    if (s.graphics) {
        s.pixels.assign(m.g.fb.begin(), m.g.fb.end());
    } else {
        s.text = m.text;
        s.cursor_col = m.cursor_col;
        s.cursor_row = m.cursor_row;
        s.cursor_shown = m.cursor_start < 0x20;
    }
    return s;
}

// The text screen's rows, for a failure's message.
std::string rows(const Seen& s) {
    if (s.graphics) return "(the graphics screen)";
    std::string out;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c)
            out.push_back(static_cast<char>(s.text[static_cast<std::size_t>(r * 160 + c * 2)]));
        out += "\n";
    }
    return out;
}

// Runs the program in lang on the keys of script (none: the journal's
// replay only) up to the wait after them, and gives that screen.
Seen run_to_wait(const std::string& lang, const std::string& script) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(parse_key_script(script, steps, error)) << error;
    HeadlessHost host(std::move(steps));
    set_host(&host);
    EXPECT_TRUE(set_language(lang));
    CommandLine cl;
    cl.printer = "/dev/obravik-test-no-printer";  // a printer that is not there: D gives the printer dialog
    cl.printer_set = true;
    EXPECT_EQ(run_program_on_host(cl, 3), exit_code(ExitStatus::script_used_up)) << script;
    Seen s = seen_now();
    set_host(nullptr);
    return s;
}

class Replay : public ::testing::Test {
  protected:
    void SetUp() override {
        machine().echo_stdout = false;
        set_program_path(OBRAVIK_DATA_DIR "/obravik");  // the help files and driver files lie beside it
    }
    void TearDown() override {
        key_journal_stop();
        set_language("pl");
        set_program_path("");
        reset_machine();
    }
};

struct Road {
    const char* what;
    const char* from;       // the language the keys are typed in
    const char* keys;       // typed in it
    const char* same_road;  // the same road typed in the other language
};

// Letters that choose nothing where they are typed (Q in the Polish menu,
// Y at the Polish question; K and T in English) choose nothing in the
// replay either, though there they would end the program.
const Road roads[] = {
    {"the menu's second item", "pl", "Enter Down", "Enter Down"},
    {"the form with a P typed", "pl", "Enter S Ctrl+Bksp \"0.3\"", "Enter S Ctrl+Bksp \"0.3\""},
    {"the result screen of that P", "pl", "Enter S Ctrl+Bksp \"0.3\" Enter",
     "Enter S Ctrl+Bksp \"0.3\" Enter"},
    {"N on it: the form again", "pl", "Enter S Ctrl+Bksp \"-0.1\" Enter N",
     "Enter S Ctrl+Bksp \"-0.1\" Enter N"},
    {"the printer dialog over it", "pl", "Enter S Enter D", "Enter S Enter D"},
    {"a help page", "pl", "Enter I PgDn", "Enter I PgDn"},
    {"the form's help", "en", "Enter S F1", "Enter S F1"},
    {"the end question, Yes chosen", "en", "Enter Esc Left", "Enter Esc Left"},
    {"the message of a P out of range", "pl", "Enter S Ctrl+Bksp \"1e40\" Enter",
     "Enter S Ctrl+Bksp \"1e40\" Enter"},
    {"the run-time error box", "pl", "Enter S Ctrl+Bksp \"4e-4951\" Enter",
     "Enter S Ctrl+Bksp \"4e-4951\" Enter"},
    {"a hot letter: the help again", "en", "Enter I Esc Down Down i", "Enter I Esc Down Down i"},
    {"letters that choose nothing", "pl", "Enter q Esc y Y", "Enter Esc"},
    {"letters that choose nothing", "en", "Enter k K Esc t", "Enter Esc"},
};

}  // namespace

TEST_F(Replay, TheJournalInTheOtherLanguageComesToTheScreenOfTheSameRoad) {
    for (const Road& road : roads) {
        SCOPED_TRACE(std::string(road.what) + ", typed in " + road.from + ": " + road.keys);
        const std::string from = road.from, to = from == "pl" ? "en" : "pl";
        key_journal_start();
        const Seen typed = run_to_wait(from, road.keys);
        const std::size_t reads = key_journal_size();
        EXPECT_GT(reads, 0u);

        key_journal_replay();
        const Seen replayed = run_to_wait(to, "");
        EXPECT_FALSE(key_journal_diverged());
        key_journal_stop();
        const Seen direct = run_to_wait(to, road.same_road);
        EXPECT_TRUE(replayed == direct) << "replayed:\n"
                                        << rows(replayed) << "typed in " << to << ":\n"
                                        << rows(direct);
        EXPECT_FALSE(direct == typed) << "the two languages show the same screen:\n" << rows(direct);

        // And back again: the journal is the same in every language.
        key_journal_start();
        run_to_wait(from, road.keys);
        key_journal_replay();
        run_to_wait(to, "");
        key_journal_replay();
        const Seen back = run_to_wait(from, "");
        EXPECT_EQ(key_journal_size(), reads);
        EXPECT_TRUE(back == typed) << "back:\n" << rows(back) << "typed:\n" << rows(typed);
    }
}

// After the journal the program goes on with the host's keys, and the
// journal records them after its own.
TEST_F(Replay, AfterTheJournalTheHostsKeysGoOn) {
    key_journal_start();
    run_to_wait("pl", "Enter S");
    const std::size_t reads = key_journal_size();
    key_journal_stop();
    key_journal_start();
    run_to_wait("pl", "Enter");
    key_journal_replay();
    EXPECT_FALSE(key_journal_diverged());
    const Seen menu = run_to_wait("pl", "S");  // the journal of "Enter", then the host's S
    EXPECT_FALSE(key_journal_diverged());
    EXPECT_EQ(key_journal_size(), reads);
    key_journal_stop();
    EXPECT_TRUE(menu == run_to_wait("pl", "Enter S"));
}
