// The headless host: key-script parser, typing of normal and busy steps,
// snapshots and the code-page rendering of the text screen.
#include "hosts/headless/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/messages.h"

namespace {

using Keys = std::vector<std::pair<uint8_t, uint8_t>>;

// The check is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
// After a failed parse the caller therefore goes on with whatever steps there are, and should
// check the count before indexing.
std::vector<ScriptStep> parse_ok(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, steps, error)) << text << ": " << error;
    return steps;
}

TEST(KeyScript, EveryKeyName) {
    struct Case {
        const char* token;
        uint8_t ch, scan;
    };
    // A key is a pair of character and scan code. Where the character is 0 the scan code tells the
    // key, and readkey() hands such a key out in two calls: F1 comes as 0 and then 59.
    const Case cases[] = {
        {"Enter", 13, 0},      {"Esc", 27, 0},        {"Space", 32, 0},       {"Bksp", 8, 0},
        {"Tab", 9, 0},         {"Up", 0, 72},         {"Down", 0, 80},        {"Left", 0, 75},
        {"Right", 0, 77},      {"Home", 0, 71},       {"End", 0, 79},         {"PgUp", 0, 73},
        {"PgDn", 0, 81},       {"Ins", 0, 82},        {"Del", 0, 83},         {"F1", 0, 59},
        {"F2", 0, 60},         {"F3", 0, 61},         {"F4", 0, 62},          {"F5", 0, 63},
        {"F6", 0, 64},         {"F7", 0, 65},         {"F8", 0, 66},          {"F9", 0, 67},
        {"F10", 0, 68},        {"Ctrl+Left", 0, 115}, {"Ctrl+Right", 0, 116}, {"Ctrl+Enter", 10, 0},
        {"Ctrl+Bksp", 127, 0}, {"Alt+G", 0, 34},      {"Alt+D", 0, 32},       {"Alt+Q", 0, 16},
        {"Alt+P", 0, 25},      {"Alt+A", 0, 30},      {"Alt+L", 0, 38},       {"Alt+Z", 0, 44},
        {"Alt+M", 0, 50},      {"Alt+X", 0, 45},      {"a", 'a', 0},          {"Z", 'Z', 0},
        {"5", '5', 0},         {"!", '!', 0},         {"~", '~', 0},          {"{", '{', 0},
        {"}", '}', 0},         {"\"", '"', 0},        {".", '.', 0},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        bool ok = parse_key_script(c.token, steps, error);
        if (std::string(c.token) == "{" || std::string(c.token) == "}" || std::string(c.token) == "\"") {
            // These three are script syntax; their keys are typed as quoted texts.
            EXPECT_FALSE(ok) << c.token;
            // The quote itself needs a backslash inside the quotes, so its script text is four
            // characters long: quote, backslash, quote, quote. The braces need only the quotes
            // around them.
            std::string quoted =
                std::string("\"") + (c.ch == '"' ? "\\\"" : std::string(1, char(c.ch))) + "\"";
            steps = parse_ok(quoted);
        } else {
            ASSERT_TRUE(ok) << c.token << ": " << error;
        }
        ASSERT_EQ(steps.size(), 1u) << c.token;
        EXPECT_FALSE(steps[0].busy);
        EXPECT_EQ(steps[0].keys, (Keys{{c.ch, c.scan}})) << c.token;
    }
}

TEST(KeyScript, StepsQuotesGroupsBusyAndComments) {
    auto steps = parse_ok(
        "# a comment line\n"
        "Enter \"a b\\\"\\\\\" { Esc  x F1 }\t~Esc ~x ~{ a \"bc\" } ~~  # trailing comment\n"
        "  Right\n");
    // One step for Enter, five for the quoted text (a, blank, b, quote, backslash), one for the
    // first group, four busy ones and one for Right make 12. Stopping here on a mismatch keeps the
    // indexing below within range.
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[0].keys, (Keys{{13, 0}}));
    EXPECT_EQ(steps[1].keys, (Keys{{'a', 0}}));
    EXPECT_EQ(steps[2].keys, (Keys{{' ', 0}}));  // blanks inside quotes are keys
    EXPECT_EQ(steps[3].keys, (Keys{{'b', 0}}));
    EXPECT_EQ(steps[4].keys, (Keys{{'"', 0}}));
    EXPECT_EQ(steps[5].keys, (Keys{{'\\', 0}}));
    EXPECT_EQ(steps[6].keys, (Keys{{27, 0}, {'x', 0}, {0, 59}}));
    EXPECT_FALSE(steps[6].busy);
    EXPECT_EQ(steps[7].keys, (Keys{{27, 0}}));
    EXPECT_TRUE(steps[7].busy);
    EXPECT_EQ(steps[8].keys, (Keys{{'x', 0}}));
    EXPECT_TRUE(steps[8].busy);
    // Quoted text inside a group joins the group's single step. Outside a group each of its
    // characters becomes a step of its own, as in steps 1 to 5.
    EXPECT_EQ(steps[9].keys, (Keys{{'a', 0}, {'b', 0}, {'c', 0}}));
    EXPECT_TRUE(steps[9].busy);
    // The first tilde marks the step as busy and the second is the key. A tilde standing alone is
    // the plain key, not an empty busy step.
    EXPECT_EQ(steps[10].keys, (Keys{{'~', 0}}));
    EXPECT_TRUE(steps[10].busy);
    EXPECT_EQ(steps[11].keys, (Keys{{0, 77}}));
    EXPECT_FALSE(steps[11].busy);

    EXPECT_TRUE(parse_ok("").empty());
    EXPECT_TRUE(parse_ok("  # only a comment").empty());
    EXPECT_EQ(parse_ok("\"#\"")[0].keys, (Keys{{'#', 0}}));
}

TEST(KeyScript, ErrorsNameTheToken) {
    struct Case {
        std::string text, message;
    };
    // Long tokens are cut: 40 characters and "..." for an unknown key, 20 counting the opening
    // quote for an unterminated text. Unprintable bytes are shown as \x and two hex digits. The
    // row with a NUL passes its length, 11, since the text would otherwise end at that byte, and
    // its literal is split so that "b" is not read as another digit of \xFF.
    const Case cases[] = {
        {"Enter Entr Esc", "unknown key \"Entr\" in key script"},
        {"enter", "unknown key \"enter\" in key script"},
        {"~Entr", "unknown key \"~Entr\" in key script"},
        {"{ a Bogus }", "unknown key \"Bogus\" in key script"},
        {"F11", "unknown key \"F11\" in key script"},
        {"alt+g", "unknown key \"alt+g\" in key script"},
        {"ab", "unknown key \"ab\" in key script"},
        {"{ a b", "unclosed \"{\" in key script"},
        {"a }", "unexpected \"}\" in key script"},
        {"\"abc", "unterminated text \"abc in key script"},
        // A message stays one short line of plain characters whatever the script holds.
        {std::string(100000, 'x'), "unknown key \"" + std::string(40, 'x') + "...\" in key script"},
        {std::string("Enter a\x01\0\xFF"
                     "b",
                     11),
         "unknown key \"a\\x01\\x00\\xFFb\" in key script"},
        {"\"ab\x1b[2J", "unterminated text \"ab\\x1B[2J in key script"},
        {"{ \"" + std::string(100, 'q'), "unterminated text \"" + std::string(19, 'q') + " in key script"},
        {"{ a { b } }", "\"{\" inside a group in key script"},
    };
    // In English, and in the program's own Polish: the same token named.
    const Case polish[] = {
        {"Enter Entr Esc", "nieznany klawisz \"Entr\" w skrypcie klawiszy"},
        {"{ a b", "niezamkniete \"{\" w skrypcie klawiszy"},
        {"a }", "niespodziewane \"}\" w skrypcie klawiszy"},
        {"\"abc", "niezamkniety tekst \"abc w skrypcie klawiszy"},
        {"{ a { b } }", "\"{\" wewnatrz grupy w skrypcie klawiszy"},
        {"{ x{y}z", "nieznany klawisz \"x{y}z\" w skrypcie klawiszy"},  // the token is not filled in again
    };
    // The tables differ in length and so in type; as spans they share one type, which the braced
    // list needs.
    for (const auto& [language, table] :
         {std::pair{"en", std::span<const Case>(cases)}, std::pair{"pl", std::span<const Case>(polish)}}) {
        ASSERT_TRUE(set_language(language));
        for (const Case& c : table) {
            // Starts with one step already in place. "Enter Entr Esc" fails only after a valid
            // Enter, so a parser that cleared the list or appended as it went would leave a count
            // other than 1.
            std::vector<ScriptStep> steps = parse_ok("a");
            std::string error;
            EXPECT_FALSE(parse_key_script(c.text, steps, error)) << c.text;
            EXPECT_EQ(error, c.message) << language << ": " << c.text;
            EXPECT_EQ(steps.size(), 1u) << "steps kept on failure: " << c.text;
        }
    }
    // The language outlives the test, and the snapshot test further down compares a Polish
    // message.
    set_language("pl");
}

class Headless : public ::testing::Test {
  protected:
    // The screen, the key queue and the graphics state belong to one machine shared by all tests,
    // so keys or a graphics mode left by the previous test must go before the host is put in
    // place.
    void SetUp() override {
        reset_machine();
        set_host(&host_);
    }
    // host_ is destroyed together with the fixture, so the pointer given to set_host() must be
    // withdrawn first.
    void TearDown() override { set_host(nullptr); }
    void use(const std::string& text) { host_.set_script(parse_ok(text)); }
    HeadlessHost host_;
};

TEST_F(Headless, BusyKeysArriveAtTheSecondPollAfterTheWait) {
    use("A ~x B");
    EXPECT_EQ(readkey(), 'A');
    // A program commonly empties the queue straight after a key. If x came at this first poll,
    // that loop would swallow it and it would never count as typed during the work.
    EXPECT_FALSE(keypressed());  // the drain loop right after the wait
    EXPECT_TRUE(keypressed());   // the busy program's next poll
    EXPECT_EQ(readkey(), 'x');
    // B is a normal step: no poll is needed to bring it in, the wait itself types it.
    EXPECT_EQ(readkey(), 'B');
    EXPECT_EQ(host_.steps_left(), 0u);
}

TEST_F(Headless, BusyKeysAreThrownAwayByAFlushAndDeliveredByAWait) {
    use("A ~x B ~y C");
    EXPECT_EQ(readkey(), 'A');
    // Flushing uses the busy step up instead of postponing it, so the next wait goes on to B and x
    // never appears.
    empty_type_ahead();  // x typed during the work, then discarded
    EXPECT_TRUE(machine().keys.empty());
    EXPECT_EQ(readkey(), 'B');
    // Here nothing polls or flushes between B and the wait. The pending busy key is then delivered
    // first, and C stays for the following wait, so a busy key is not lost when the program does
    // not poll.
    EXPECT_EQ(readkey(), 'y');  // typed before the wait began
    EXPECT_EQ(readkey(), 'C');
}

TEST_F(Headless, BusyKeysArriveDuringADelay) {
    use("A ~{ F1 z } B");
    EXPECT_EQ(readkey(), 'A');
    // The delay alone brings in the whole group, with no poll before it. The queue holds two
    // entries but takes three reads, because F1 is handed out as 0 and 59.
    delay(10);
    ASSERT_EQ(machine().keys.size(), 2u);  // F1 and z
    EXPECT_EQ(readkey(), 0);
    EXPECT_EQ(readkey(), 59);
    EXPECT_EQ(readkey(), 'z');
}

TEST_F(Headless, LeadingBusyKeysAndTheEndOfTheScript) {
    use("~Esc");
    // The rule of the second poll holds at the start of a script too, with no earlier wait to
    // count from.
    EXPECT_FALSE(keypressed());
    EXPECT_TRUE(keypressed());
    EXPECT_EQ(readkey(), 27);
    EXPECT_THROW(readkey(), ScriptExhausted);
    // Running out is a lasting state: a further wait throws again instead of hanging or starting
    // the script over.
    EXPECT_THROW(readkey(), ScriptExhausted);
}

class Snapshots : public Headless {
  protected:
    // GoogleTest calls only the most derived SetUp, so the base one must be called by hand, or
    // there would be no reset machine and no host. The old directory is removed because the tests
    // also check that certain files do not exist. With dir_ itself gone, the host has to create
    // two levels.
    void SetUp() override {
        Headless::SetUp();
        dir_ = std::filesystem::path(OBRAVIK_TEST_TMP) / "platform-snapshots" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        host_.set_snapshot_dir((dir_ / "deeper").string());  // created when missing
    }
    // Splits at LF only, so a stray CR would stay in the line and upset the length checks. A last
    // line without its LF gets a marker: "a\nb" gives "a" and "b<no newline>". An empty file gives
    // no lines.
    static std::vector<std::string> lines(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string all = ss.str();
        std::vector<std::string> out;
        std::size_t pos = 0;
        while (pos < all.size()) {
            std::size_t nl = all.find('\n', pos);
            if (nl == std::string::npos) {
                out.push_back(all.substr(pos) + "<no newline>");
                break;
            }
            out.push_back(all.substr(pos, nl - pos));
            pos = nl + 1;
        }
        return out;
    }
    // Counts characters, not bytes, by passing over continuation bytes, whose top bits are 10. The
    // smiling face is E2 98 BA and counts as one. The text is taken to be valid UTF-8.
    static std::size_t utf8_length(const std::string& s) {
        std::size_t n = 0;
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80) ++n;
        return n;
    }
    std::filesystem::path dir_;
};

TEST_F(Snapshots, EveryWaitForAScriptedKeyWritesTheScreen) {
    use("a b");
    con_write("Hello");
    // A cell takes two bytes, character then attribute, so column c of row r is at 2 * (80 * r +
    // c). Offset 0 replaces the H of "Hello", and cell 1999 is the last of 25 * 80.
    machine().text[0] = 0x01;         // ☺
    machine().text[2 * 79] = 0xB1;    // ▒ in the last column
    machine().text[2 * 80] = 0x00;    // NUL shows as a blank
    machine().text[2 * 1999] = 0x7F;  // ⌂
    machine().text[2 * 1999 + 1] = 0x4F;
    EXPECT_EQ(readkey(), 'a');
    // Lands after "Hello", since writing straight into the text memory did not move the cursor.
    con_write("!");
    EXPECT_EQ(readkey(), 'b');
    EXPECT_THROW(readkey(), ScriptExhausted);
    EXPECT_EQ(host_.snapshot_count(), 3);  // the last one is the screen the script ran out on

    auto txt = lines(dir_ / "deeper" / "000.txt");
    ASSERT_EQ(txt.size(), 25u);
    for (const auto& l : txt) EXPECT_EQ(utf8_length(l), 80u) << l;
    // Lengths here are in bytes: three for the face and four for "ello" make 7.
    EXPECT_EQ(txt[0].substr(0, 7), "\u263Aello");
    EXPECT_EQ(txt[0].substr(txt[0].size() - 3), "\u2592");
    EXPECT_EQ(txt[1], std::string(80, ' '));
    EXPECT_EQ(txt[24].substr(txt[24].size() - 3), "\u2302");

    auto attr = lines(dir_ / "deeper" / "000.attr");
    ASSERT_EQ(attr.size(), 25u);
    for (const auto& l : attr) {
        // Two hex digits for each of 80 cells.
        ASSERT_EQ(l.size(), 160u);
        EXPECT_EQ(l.find_first_not_of("0123456789ABCDEF"), std::string::npos) << l;
    }
    EXPECT_EQ(attr[0].substr(0, 4), "0707");
    // The last four digits are two cells: 07, left as it was, and 4F, set above.
    EXPECT_EQ(attr[24].substr(156), "074F");

    EXPECT_EQ(lines(dir_ / "deeper" / "001.txt")[0].substr(0, 8), "\u263Aello!");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "deeper" / "002.attr"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "deeper" / "003.txt"));
}

TEST_F(Snapshots, GraphicsScreenIsWrittenAsAPicture) {
    use("x");
    GraphicsState& g = machine().g;
    g.active = true;
    g.width = 640;
    g.height = 350;
    g.colours = 16;
    // One byte per pixel, holding the colour number. The size must agree with width and height, as
    // both are set by hand here rather than by a graphics call.
    g.fb.assign(640 * 350, 0);
    g.fb[5] = 14;
    EXPECT_EQ(readkey(), 'x');
    std::ifstream in(dir_ / "deeper" / "000.png", std::ios::binary);
    // If the picture was not written, the eight zero bytes stay and the comparison fails. Only the
    // PNG signature is compared, not the pixels.
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1A\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "deeper" / "000.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "deeper" / "000.attr"));
}

TEST_F(Snapshots, NoDirectoryNoFilesAndAnUnwritableDirectoryDoesNotStopTheRun) {
    HeadlessHost quiet(parse_ok("x"));
    set_host(&quiet);
    EXPECT_EQ(readkey(), 'x');
    EXPECT_EQ(quiet.snapshot_count(), 0);

    std::filesystem::create_directories(dir_);
    // A path below a plain file cannot be created by anyone, root included, which withdrawn
    // permissions would not guarantee.
    std::ofstream(dir_ / "file") << "not a directory";
    HeadlessHost blocked(parse_ok("y z"));
    blocked.set_snapshot_dir((dir_ / "file" / "snaps").string());
    set_host(&blocked);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(readkey(), 'y');
    EXPECT_EQ(readkey(), 'z');
    std::string err = ::testing::internal::GetCapturedStderr();
    // The two local hosts end with this function, before TearDown runs, so the machine must not be
    // left pointing at one of them.
    set_host(&host_);
    const std::string says = "obravik: zapis ekranow (--snapshot): nie mozna utworzyc ";  // in Polish
    EXPECT_NE(err.find(says), std::string::npos) << err;
    // Both waits try to write a screen. The first and last positions of the message are equal only
    // if it was printed once.
    EXPECT_EQ(err.find(says), err.rfind(says)) << "reported once: " << err;
}

TEST(CodePage, GlyphTable) {
    struct Case {
        unsigned byte;
        char32_t code;
    };
    const Case cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x0F, U'\u263C'},
        {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
        {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
        {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_unicode[c.byte], c.code) << std::hex << c.byte;
    // An initialiser with too few values leaves the rest of an array at zero, so this finds gaps
    // the sampled rows miss. Even byte 0 maps to a blank.
    for (unsigned i = 0; i < 256; ++i) EXPECT_NE(cp437_unicode[i], 0u) << i;
    // One case for each encoded length, from one byte to four. For two bytes, E9 is 11101001 in
    // binary: the upper bits 00011 go into C3 and the lower six, 101001, into A9.
    EXPECT_EQ(utf8_of(U'A'), "A");
    EXPECT_EQ(utf8_of(U'\u00E9'), "\xC3\xA9");
    EXPECT_EQ(utf8_of(U'\u2592'), "\xE2\x96\x92");
    EXPECT_EQ(utf8_of(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

}  // namespace
