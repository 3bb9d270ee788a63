// Graphics start-up, the graphic key bar, the printer dialog and the guarded
// printout, on the headless machine.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/started_program.h"
#include "core/region.h"
#include "hosts/headless/headless.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/driver/driver.h"
#include "program/driver/result.h"
#include "program/graphics_screen/gstart.h"
#include "program/graphics_screen/keybar.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/screen.h"
#include "program/text_windows/twindows.h"
#include "program/viewports/gprint.h"
#include "program/viewports/vports.h"
#include "services/printer_targets.h"

namespace fs = std::filesystem;

namespace {

// A headless host that keeps the graphics framebuffer at every wait for a key.
struct FrameHost : HeadlessHost {
    std::vector<ScreenMemory> frames;
    void pump(Machine& m, bool wait) override {
        // The copy is taken before the base class acts, so it shows the screen as the user would
        // see it when the wait begins. A wait with a key already queued adds no frame, which lets
        // tests count frames as keys waited for.
        if (wait && m.keys.empty()) frames.push_back(m.g.fb);
        HeadlessHost::pump(m, wait);
    }
};

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
  public:
    // The old value is copied into a string before setenv, which may invalidate the pointer that
    // getenv returned. had_ tells a variable that was unset from one that was empty.
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    // A variable that did not exist before is removed again and not left empty. The destructor
    // also runs when an ASSERT leaves the test early.
    ~EnvVar() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_, old_;
    bool had_ = false;
};

// Changes the working directory for one test.
class WorkingDir {
  public:
    // The old directory is stored in the initialiser, before the body changes it. The object must
    // be a named variable: a temporary would switch back at the end of its own statement.
    explicit WorkingDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDir() { fs::current_path(old_); }

  private:
    fs::path old_;
};

// A fresh directory of this test (tests run in parallel; the driver
// directory must stay short, so the test is named by a hash).
fs::path fresh(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // current_test_info is null outside a running test, so the helper then falls back to a fixed
    // name.
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    char tag[20];
    // The mask keeps 32 bits of the hash, so the tag is exactly 8 hex digits and fits the buffer
    // with its terminating NUL.
    std::snprintf(tag, sizeof tag, "%08zx", std::hash<std::string>{}(test)&0xFFFFFFFFu);
    fs::path d = fs::path(OBRAVIK_TEST_TMP) / "gscreen" / tag / name;
    // The path depends only on the test and the name, so a repeated call with the same name gives
    // the same directory, emptied. Whatever an earlier loop round or run put there is gone.
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Copies one shipped driver into a directory, so that a test decides which search places hold
// which file.
void put_driver(const fs::path& dir, const std::string& file) {
    fs::copy_file(fs::path(OBRAVIK_DATA_DIR) / file, dir / file, fs::copy_options::overwrite_existing);
}

// The program stores driver directories with a final slash, so expected values are built the same
// way.
std::string with_slash(const fs::path& p) {
    return p.string() + "/";
}

// Starts the program up to its graphics stage on a headless machine, by default with VGA in
// colour. Tests that need another adapter, look or language call start again, and graphics
// themselves begin only with start_graphics.
class GScreen : public StartedProgram<StartStage::graphics_screen, FrameHost> {
  protected:
    // Ownership is shared with the program, so a test can change the reported status or read the
    // captured bytes while the program uses the same printer.
    std::shared_ptr<CapturePrinter> printer_ = std::make_shared<CapturePrinter>();

    // The drivers beside the (pinned) program; the fallback directory empty.
    void start(Adapter adapter = Adapter::vga, bool mono = false) {
        // Mono needs both values, the 7 and the /m switch; AdaptersChooseTheirDriverAndTheLook
        // asserts that screen_state.is_mono follows.
        start_program(adapter, mono ? 7 : 3,
                      mono ? std::vector<std::string>{"/m"} : std::vector<std::string>{},
                      std::string(OBRAVIK_DATA_DIR) + "/obravik", printer_);
        exit_state.driver_fallback_dir = with_slash(fresh("fallback"));
    }
    void SetUp() override { start(); }
    void keys(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string error;
        // An ASSERT leaves only this helper. A script that does not parse marks the test as
        // failed, but the test itself runs on without the new keys.
        ASSERT_TRUE(parse_key_script(script, steps, error)) << error;
        host_.set_script(std::move(steps));
    }
    // A busy background so that every restored pixel counts.
    static void fill_pattern() {
        // Neighbouring columns differ by 3 or 4 and neighbouring rows by 5, modulo 16, so an image
        // put back one pixel off is noticed. Pixel (10, 2) gets (30 + 10 + 1) % 16 = 9.
        for (int y = 0; y <= getmaxy(); ++y)
            for (int x = 0; x <= getmaxx(); ++x) putpixel(x, y, (x * 3 + y * 5 + x / 7) % 16);
    }
    static uint8_t px(const ScreenMemory& fb, int x, int y) {
        // The row length comes from the running machine, so a saved frame can be read only while a
        // screen of the same width is active.
        return fb[static_cast<std::size_t>(y) * machine().g.width + x];
    }
};

// ---------------------------------------------------------------- start-up

TEST(DriverFiles, NameByDriverCode) {
    struct Case {
        int driver;
        const char* file;
    };
    // Several drivers share a file: MCGA uses the CGA one, and the EGA kinds and VGA use
    // EGAVGA.BGI. IBM8514 and numbers that are no driver give an empty name, which the directory
    // search has to accept.
    for (Case c : {Case{CGA, "CGA.BGI"}, Case{MCGA, "CGA.BGI"}, Case{EGA, "EGAVGA.BGI"},
                   Case{EGA64, "EGAVGA.BGI"}, Case{EGAMONO, "EGAVGA.BGI"}, Case{VGA, "EGAVGA.BGI"},
                   Case{HERCMONO, "HERC.BGI"}, Case{ATT400, "ATT.BGI"}, Case{PC3270, "PC3270.BGI"},
                   Case{IBM8514, ""}, Case{-2, ""}, Case{0, ""}, Case{11, ""}})
        EXPECT_EQ(driver_file_name(c.driver), c.file) << c.driver;
}

TEST_F(GScreen, VgaStartsIn640x350WithTheDriverFromTheCurrentDirectory) {
    fs::path cwd = fresh("cwd");
    fs::path on_path = fresh("on-path");
    put_driver(cwd, "EGAVGA.BGI");
    // The same driver also lies on PATH, so the directory found below shows the order of the
    // search and not just its success.
    put_driver(on_path, "EGAVGA.BGI");
    WorkingDir here(cwd);
    EnvVar path("PATH", "/nonexistent:" + on_path.string());

    start_graphics();
    EXPECT_EQ(machine().g.driver_dir, with_slash(cwd));  // before any PATH directory
    EXPECT_TRUE(exit_state.graphics_active);
    EXPECT_TRUE(machine().g.active);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 349);
    EXPECT_EQ(vports_state.graph_mode, 1);
    EXPECT_EQ(gscreen_state.screen_max_x, 639);
    EXPECT_EQ(gscreen_state.screen_max_y, 349);
    EXPECT_NE(gscreen_state.screen_viewport, nullptr);
    // Both must refer to the same viewport object; an equal copy would not do.
    EXPECT_EQ(gscreen_state.screen_viewport, vports_state.current_viewport.get());
    EXPECT_EQ(vports_state.viewport_colours.background, graph_background);
    // The first start clears this flag, and later starts then keep the measurements and colours
    // taken here.
    EXPECT_FALSE(gscreen_state.first_graphics_start);
    // Colour look.
    EXPECT_EQ(gscreen_state.dialog_text_size, 1);
    EXPECT_EQ(gscreen_state.dialog_rows, 3);
    EXPECT_EQ(gscreen_state.dialog_frame_colour, 15);
    EXPECT_EQ(gscreen_state.dialog_fill_colour, 4);
    EXPECT_EQ(gscreen_state.bar_key_colour, 4);
    EXPECT_EQ(gscreen_state.bar_text_colour, 0);
    EXPECT_EQ(gscreen_state.bar_fill_colour, 7);
    EXPECT_TRUE(gscreen_state.key_bar_image.empty());
    EXPECT_TRUE(gscreen_state.dialog_image.empty());
}

TEST_F(GScreen, TheDriverIsLookedForAlongPathThenInTheFallbackThenBesideTheProgram) {
    fs::path cwd = fresh("empty-cwd");
    fs::path on_path = fresh("path-dir");
    fs::path fallback = fresh("fallback-with");
    WorkingDir here(cwd);
    {
        put_driver(on_path, "EGAVGA.BGI");
        // The value has an empty entry between the two colons and a directory that already ends in
        // a slash. The search must pass over the first and not double the second.
        EnvVar path("PATH", "/nonexistent::" + on_path.string() + "/");
        EXPECT_EQ(find_driver_dir("EGAVGA.BGI"), with_slash(on_path));
    }
    EnvVar path("PATH", "/nonexistent");
    put_driver(fallback, "HERC.BGI");
    exit_state.driver_fallback_dir = with_slash(fallback);
    EXPECT_EQ(find_driver_dir("HERC.BGI"), with_slash(fallback));
    // Not in the fallback directory: the program's own directory holds it.
    EXPECT_EQ(find_driver_dir("EGAVGA.BGI"), std::string(OBRAVIK_DATA_DIR) + "/");
    // Nowhere at all, or no driver for the adapter: the fallback directory.
    EXPECT_EQ(find_driver_dir("NOSUCH.BGI"), with_slash(fallback));
    // An empty file name must not match a directory merely because the directory exists; it ends
    // at the fallback like an unknown file.
    EXPECT_EQ(find_driver_dir(""), with_slash(fallback));

    // An installed program started from elsewhere finds its drivers.
    exit_state.driver_fallback_dir = "/nonexistent/";
    // Current directory, PATH and fallback all lack the file now, so the start succeeds only
    // through the program's own directory.
    start_graphics();
    EXPECT_EQ(machine().g.driver_dir, std::string(OBRAVIK_DATA_DIR) + "/");
    EXPECT_EQ(getmaxx(), 639);
}

TEST_F(GScreen, WithoutADriverFileGraphicsFailThroughTheViewportReport) {
    fs::path cwd = fresh("nowhere");
    WorkingDir here(cwd);
    EnvVar path("PATH", "/nonexistent");
    // The fixture places the program beside the shipped drivers, which is the last place searched.
    // Moving it to an empty directory closes that way too.
    set_program_path((cwd / "obravik").string());
    keys("Enter");  // the report waits for a key
    try {
        start_graphics();
        // Reached only if the start returns normally; the expected way out is the ProgramExit
        // caught below.
        FAIL() << "graphics started without a driver";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_FALSE(exit_state.graphics_active);
    EXPECT_NE(machine().stdout_copy.find("Graph message"), std::string::npos) << machine().stdout_copy;
}

TEST_F(GScreen, AdaptersChooseTheirDriverAndTheLook) {
    struct Case {
        Adapter adapter;
        bool mono;
        const char* file;
        int max_x, max_y;
        int16_t text_size, dialog_fill, key_colour, bar_fill;
    };
    // The look follows the mono setting and not the adapter: Hercules has fills 0 and 15 with
    // mono, but 4 and 7 without it. Text size 2 appears in the two rows whose driver is not VGA or
    // EGA and which run in colour.
    const Case cases[] = {
        {Adapter::vga, false, "EGAVGA.BGI", 639, 349, 1, 4, 4, 7},
        {Adapter::vga, true, "EGAVGA.BGI", 639, 349, 1, 0, 0, 15},
        {Adapter::ega, false, "EGAVGA.BGI", 639, 349, 1, 4, 4, 7},
        {Adapter::herc, true, "HERC.BGI", 719, 347, 1, 0, 0, 15},
        {Adapter::herc, false, "HERC.BGI", 719, 347, 2, 4, 4, 7},  // Hercules mode 0
        {Adapter::cga, false, "CGA.BGI", 639, 199, 2, 4, 4, 7},    // CGA high resolution, mode 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(c.mono ? " mono" : " colour"));
        // A second graphics start would keep the look of the first, so each row starts the whole
        // program anew.
        start(c.adapter, c.mono);
        ASSERT_EQ(screen_state.is_mono, c.mono);
        fs::path cwd = fresh("adapter");
        put_driver(cwd, c.file);
        // The object lives for one round. The old directory is back before the next round's
        // fresh("adapter") deletes this one.
        WorkingDir here(cwd);
        EnvVar path("PATH", "/nonexistent");
        start_graphics();
        EXPECT_EQ(machine().g.driver_dir, with_slash(cwd));
        EXPECT_EQ(gscreen_state.screen_max_x, c.max_x);
        EXPECT_EQ(gscreen_state.screen_max_y, c.max_y);
        EXPECT_EQ(gscreen_state.dialog_text_size, c.text_size);
        EXPECT_EQ(gscreen_state.dialog_fill_colour, c.dialog_fill);
        EXPECT_EQ(gscreen_state.bar_key_colour, c.key_colour);
        EXPECT_EQ(gscreen_state.bar_fill_colour, c.bar_fill);
        EXPECT_EQ(gscreen_state.bar_text_colour, 0);
        EXPECT_EQ(gscreen_state.dialog_frame_colour, 15);
        leave_graphics();
    }
}

TEST_F(GScreen, LaterStartsKeepTheFirstStartsMeasurementsAndColours) {
    start_graphics();
    EXPECT_EQ(gscreen_state.bar_fill_colour, 7);
    leave_graphics();
    EXPECT_FALSE(exit_state.graphics_active);
    screen_state.is_mono = true;  // not looked at again
    // 100 is wrong on purpose: if the second start measured the screen again, it would overwrite
    // it with 639.
    gscreen_state.screen_max_x = 100;
    start_graphics();
    EXPECT_TRUE(exit_state.graphics_active);
    EXPECT_EQ(gscreen_state.bar_fill_colour, 7);
    EXPECT_EQ(gscreen_state.screen_max_x, 100);
}

TEST_F(GScreen, BackgroundColourIsReplacedInTheViewportColours) {
    // Works without a graphics start. Only the background entry changes, while drawing and footer
    // keep their colours.
    set_graph_background(5);
    EXPECT_EQ(vports_state.viewport_colours.background, 5);
    EXPECT_EQ(vports_state.viewport_colours.drawing, 15);
    EXPECT_EQ(vports_state.viewport_colours.footer, 12);
}

// ---------------------------------------------------------------- key bar and dialog

TEST_F(GScreen, KeyBarCoversItsRowsAndIsRemovedPixelForPixel) {
    start_graphics();
    fill_pattern();
    settextjustify(CENTER_TEXT, TOP_TEXT);
    settextstyle(DEFAULT_FONT, VERT_DIR, 2);
    setcolor(9);
    // Text style, justification and colour were set to unusual values just above, so the checks at
    // the end show that the bar puts them back and does not merely reset them to defaults.
    ScreenMemory before = machine().g.fb;

    show_key_bar();
    const auto& fb = machine().g.fb;
    EXPECT_EQ(key_bar_state.bar_line_height, 8);
    EXPECT_EQ(key_bar_state.bar_char_width, 8);
    EXPECT_FALSE(gscreen_state.key_bar_image.empty());
    // The minima start above and the maxima below any coordinate of the 640 x 350 screen, so a
    // colour that never appears fails the comparisons.
    int key_min_y = 999, key_max_y = -1, key_min_x = 999, text_max_x = -1;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t p = px(fb, x, y);
            // The bar takes the 17 rows 325..341 over the full width; outside them no pixel may
            // differ from the pattern.
            if (y < 325 || y > 341) {
                ASSERT_EQ(p, px(before, x, y)) << x << "," << y;
                continue;
            }
            ASSERT_TRUE(p == 7 || p == 4 || p == 0) << x << "," << y;
            if (p == 4)
                key_min_y = std::min(key_min_y, y), key_max_y = std::max(key_max_y, y),
                key_min_x = std::min(key_min_x, x);
            if (p == 0) text_max_x = std::max(text_max_x, x);
        }
    // "Esc" in the key colour, the description in the text colour, standing
    // on the text point y = 337 and ending at x = (639 + 96) div 2 = 367.
    EXPECT_EQ(key_min_y, 337 - 7);
    // Bottom-justified text puts row 7 of its 8-row cell on y = 337. Capitals fill rows 0..6, so
    // their ink runs from 330 to 336.
    EXPECT_EQ(key_max_y, 337 - 1);
    // The text is 96 pixels wide and ends at 367, so it starts at 367 - 96 + 1 = 272. Column 0 of
    // a glyph is blank, which moves the first ink to 273.
    EXPECT_EQ(key_min_x, 367 - 96 + 1 + 1);
    // Columns 6 and 7 of the last glyph are blank, so its ink stops at 365.
    EXPECT_EQ(text_max_x, 367 - 2);
    textsettingstype ts{};
    gettextsettings(ts);
    EXPECT_EQ(ts.horiz, RIGHT_TEXT);
    EXPECT_EQ(ts.vert, BOTTOM_TEXT);

    // The first bar has to be taken away before the background is saved again. Otherwise the saved
    // image would contain a bar, and the removal below would leave it on the screen.
    show_key_bar();  // a second bar replaces the first
    remove_key_bar();
    EXPECT_TRUE(gscreen_state.key_bar_image.empty());
    EXPECT_EQ(machine().g.fb, before);
    gettextsettings(ts);
    EXPECT_EQ(ts.horiz, CENTER_TEXT);
    EXPECT_EQ(ts.vert, TOP_TEXT);
    EXPECT_EQ(ts.direction, VERT_DIR);
    EXPECT_EQ(ts.charsize, 2);
    EXPECT_EQ(getcolor(), 9);
    remove_key_bar();  // nothing to remove
    EXPECT_EQ(machine().g.fb, before);
}

TEST_F(GScreen, PrinterDialogWaitsForEscOnlyAndRestoresThePlot) {
    start_graphics();
    fill_pattern();
    moveto(123, 45);
    ScreenMemory before = machine().g.fb;
    keys("x Enter Esc");
    printer_failure_dialog(" AWARIA DRUKARKI ? ");

    // One frame is kept before each key: x and Enter return to the wait, and Esc ends it.
    EXPECT_EQ(host_.frames.size(), 3u);  // x and Enter keep it open
    EXPECT_EQ(host_.steps_left(), 0u);
    // The message has 19 characters of 8 pixels, so 152. The base line is 349 * 0.75 = 261.75
    // rounded to 262. With a margin of 24 the box runs from 607 - 152 - 24 = 431 to 607 + 24 =
    // 631.
    EXPECT_EQ(key_bar_state.dialog_right, 607);
    EXPECT_EQ(key_bar_state.dialog_base, 262);
    EXPECT_EQ(key_bar_state.dialog_text_width, 152);
    EXPECT_EQ(key_bar_state.dialog_text_height, 8);
    // The first wait already shows both the dialog and the key bar; after the call returns, only
    // these copies still hold them.
    const auto& shown = host_.frames.front();
    // The box spans x = 431..631, y = 238..278; its frame is 3 pixels thick
    // around (439..623, 246..270); the bar covers y = 325..341.
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            bool in_box = x >= 431 && x <= 631 && y >= 238 && y <= 278;
            bool in_bar = y >= 325 && y <= 341;
            if (!in_box && !in_bar) {
                ASSERT_EQ(px(shown, x, y), px(before, x, y)) << x << "," << y;
            }
            if (in_box) {
                // Only fill and white may appear in the box; any other value would be the plot
                // showing through.
                ASSERT_TRUE(px(shown, x, y) == 4 || px(shown, x, y) == 15) << x << "," << y;
            }
        }
    EXPECT_EQ(px(shown, 431, 238), 4);
    EXPECT_EQ(px(shown, 631, 278), 4);
    for (int x : {438, 439, 440}) EXPECT_EQ(px(shown, x, 258), 15) << x;  // the thick frame
    for (int y : {245, 246, 247}) EXPECT_EQ(px(shown, 500, y), 15) << y;
    EXPECT_EQ(px(shown, 623, 270), 15);
    EXPECT_EQ(px(shown, 437, 258), 4);
    EXPECT_EQ(px(shown, 441, 258), 4);
    EXPECT_EQ(px(shown, 500, 244), 4);
    // The message (ending in a blank) ends at x = 607 and stands on y = 262.
    int text_max_x = -1, text_max_y = -1, text_min_y = 999;
    // The scan stays inside the frame, whose lines cover rows 245..247 and 269..271. Frame and
    // message are both white, so a wider scan would measure the frame.
    for (int y = 249; y < 268; ++y)
        for (int x = 460; x < 612; ++x)
            if (px(shown, x, y) == 15)
                text_max_x = std::max(text_max_x, x), text_max_y = std::max(text_max_y, y),
                text_min_y = std::min(text_min_y, y);
    // The final blank takes columns 600..607 and the '?' cell 592..599. The last ink of the '?' is
    // in its column 5, at 597.
    EXPECT_EQ(text_max_x, 607 - 8 - 8 + 6);
    EXPECT_EQ(text_min_y, 262 - 7);
    EXPECT_EQ(text_max_y, 262 - 1);
    // The free rows above and below the message must be equal: 255 - 247 - 1 = 7 and 269 - 261 - 1
    // = 7.
    EXPECT_EQ(text_min_y - 247 - 1, 269 - text_max_y - 1);

    EXPECT_EQ(machine().g.fb, before);
    EXPECT_TRUE(gscreen_state.dialog_image.empty());
    EXPECT_TRUE(gscreen_state.key_bar_image.empty());
    // The Esc that closed the dialog must not stay behind as a key for the calling code to act on.
    EXPECT_EQ(keys_state.key_code, '.');
    EXPECT_EQ(getx(), 123);
    EXPECT_EQ(gety(), 45);
    linesettingstype ls{};
    getlinesettings(ls);
    // The thick frame is drawn with another line width, so the normal one has to be put back
    // afterwards.
    EXPECT_EQ(ls.thickness, NORM_WIDTH);
}

// In English the bar and the dialog stand where the Polish ones do (their
// texts are as long); only their letters differ.
TEST_F(GScreen, KeyBarAndPrinterDialogInEnglish) {
    std::vector<ScreenMemory> bars, dialogs;
    std::vector<int16_t> widths;
    for (const char* language : {"pl", "en"}) {
        // The language is set before the program starts, so the whole start runs in it. Index 0 of
        // the vectors is Polish, index 1 English.
        set_language(language);
        start();
        start_graphics();
        fill_pattern();
        show_key_bar();
        bars.push_back(machine().g.fb);
        remove_key_bar();
        keys("Esc");
        printer_failure_dialog(tr(" AWARIA DRUKARKI ? "));
        // The dialog has been removed by now, so its picture comes from the last wait of the host;
        // the bar above could be copied directly.
        dialogs.push_back(host_.frames.back());
        widths.push_back(key_bar_state.dialog_text_width);
    }
    // The language outlives this fixture's program, so it goes back to Polish before any ASSERT
    // can leave the test.
    set_language("pl");
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_NE(bars[0], bars[1]);
    EXPECT_NE(dialogs[0], dialogs[1]);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool in_bar = y >= 325 && y <= 341;
            const bool in_box = x >= 431 && x <= 631 && y >= 238 && y <= 278;
            if (!in_bar) {
                ASSERT_EQ(px(bars[0], x, y), px(bars[1], x, y)) << x << "," << y;
            }
            // The dialog frames contain the key bar as well, so both areas are left out of this
            // comparison.
            if (!in_bar && !in_box) {
                ASSERT_EQ(px(dialogs[0], x, y), px(dialogs[1], x, y)) << x << "," << y;
            }
            // "Esc" in the key colour at the same place.
            if (in_bar && (px(bars[0], x, y) == 4 || px(bars[1], x, y) == 4)) {
                ASSERT_EQ(px(bars[0], x, y), px(bars[1], x, y)) << x << "," << y;
            }
        }
}

TEST_F(GScreen, MonochromeDialogUsesTheMonochromeColours) {
    start(Adapter::herc, true);
    start_graphics();
    fill_pattern();
    ScreenMemory before = machine().g.fb;
    keys("Esc");
    printer_failure_dialog(" AWARIA DRUKARKI ? ");
    ASSERT_EQ(host_.frames.size(), 1u);
    const auto& shown = host_.frames.front();
    // 720 x 348: bar rows 323..339; base line nearest(347 * 0.75) = 260.
    EXPECT_EQ(key_bar_state.dialog_base, 260);
    // Colours shrink to set or clear on Hercules, so a fill of 15 is read back as 1.
    EXPECT_EQ(px(shown, 0, 323), 1);  // bar fill 15 on the two-colour screen
    // The point is the lower right corner of the box, 24 right of the text and 16 below its base
    // line, where only fill is drawn.
    EXPECT_EQ(px(shown, key_bar_state.dialog_right + 3 * 8, key_bar_state.dialog_base + 16),
              0);  // box fill 0
    EXPECT_EQ(machine().g.fb, before);
}

TEST_F(GScreen, PrintIfReadyPrintsTheScreenAsItIsWithoutAKeyBar) {
    start_graphics();
    fill_pattern();
    ScreenMemory before = machine().g.fb;
    // A key code left from the menu must be cleared by the printout, even though no dialog reads a
    // key here.
    keys_state.key_code = 'D';
    print_if_ready();
    EXPECT_EQ(keys_state.key_code, '.');
    EXPECT_TRUE(host_.frames.empty());  // no dialog
    // After 3 leading bytes come 640 / 8 = 80 lines of 385 bytes. In each line the 350 data bytes,
    // one per screen row, start at offset 17, and 18 bytes follow them.
    ASSERT_EQ(printer_->bytes.size(), 3u + 80u * 385u);
    // The bottom rows (where a bar would be) are printed as the screen shows
    // them: the last data byte of the first line is row 349 of columns 639..632.
    uint8_t b = 0;
    // The highest bit stands for the rightmost column, so column 639 goes to 0x80 and column 632
    // to 0x01.
    for (int k = 0; k < 8; ++k)
        if (px(before, 639 - k, 349)) b |= static_cast<uint8_t>(0x80 >> k);
    EXPECT_EQ(printer_->bytes[3 + 17 + 349], b);
    EXPECT_EQ(machine().g.fb, before);
}

TEST_F(GScreen, PrintIfReadyShowsTheDialogWhenThePrinterIsNotReady) {
    start_graphics();
    fill_pattern();
    ScreenMemory before = machine().g.fb;
    // Each status lacks readiness in its own way: no paper, not selected, a timeout, and an error
    // while still selected. The selected bit alone must not count as ready.
    for (uint8_t status : {uint8_t(prn_selected | prn_out_of_paper), uint8_t(0), uint8_t(prn_timeout),
                           uint8_t(prn_io_error | prn_selected)}) {
        printer_->status_byte = status;
        host_.frames.clear();
        keys("Esc");
        print_if_ready();
        EXPECT_EQ(host_.frames.size(), 1u) << int(status);
        // The status is examined before any byte is sent, so even the 3 leading bytes must not
        // reach the printer.
        EXPECT_TRUE(printer_->bytes.empty());
        EXPECT_EQ(keys_state.key_code, '.');
        EXPECT_EQ(machine().g.fb, before);
    }
}

}  // namespace

// ---------------------------------------------------------------- the result screen on paper

namespace {

TEST_F(GScreen, TheResultScreenPrintsOnTheVirtualPrinterAsOnTheScreen) {
    fs::path out = fresh("result-print");
    set_result_colours();
    show_result_screen(0.6L);
    ScreenMemory before = machine().g.fb;
    // Replaces the capturing printer with one that writes files into the fresh directory, so its
    // numbering starts at 000.
    machine().printer = make_printer_target("", out.string());

    print_result_screen();
    lpt_idle();

    EXPECT_EQ(machine().g.fb, before);  // the headline boxes are drawn back
    std::string prn;
    {
        std::FILE* f = std::fopen((out / "obravik-print-000.prn").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) prn.append(buf, n);
        std::fclose(f);
    }
    ASSERT_EQ(prn.size(), 3u + 80u * 385u);
    // Every set pixel of the printed screen is one black dot of the page.
    long bits = 0;
    // Only the data bytes are counted, not the control bytes around them. The cast to uint8_t
    // matters: a negative char would be widened with ones and add 24 false bits.
    for (int line = 0; line < 80; ++line)
        for (int y = 0; y < 350; ++y)
            bits += __builtin_popcount(static_cast<uint8_t>(prn[3 + line * 385 + 17 + y]));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, (out / "obravik-print-000.png").c_str()));
    // The format has to be set between the two libpng calls: the buffer size depends on it, and
    // libpng then delivers one grey byte per pixel.
    img.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> gray(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, gray.data(), 0, nullptr));
    long dots = 0;
    for (uint8_t g : gray) dots += g < 128;
    EXPECT_EQ(img.width, 480u);
    EXPECT_EQ(img.height, 712u);
    // Guards the comparison below, which two empty pages would also pass.
    EXPECT_GT(bits, 1000);
    EXPECT_EQ(dots, bits);
    png_image_free(&img);
}

}  // namespace

// ---------------------------------------------------------------- the print look of the result screen

namespace {

// Keeps the graphics screen as it was when the printout began.
struct ScreenAtPrint : CapturePrinter {
    ScreenMemory screen;
    int write(const uint8_t* b, std::size_t n) override {
        // Only the first write takes the copy, so it shows the screen at the start of the
        // printout. An object serves a single printout, as the copy is never cleared.
        if (screen.empty()) screen = machine().g.fb;
        return CapturePrinter::write(b, n);
    }
};

// The pixels a 640 x 350 printout shows, as 0/1 per screen pixel.
std::vector<uint8_t> printed_pixels(const std::vector<uint8_t>& s) {
    std::vector<uint8_t> set(640 * 350, 0);
    for (int line = 0; line < 80; ++line)
        for (int y = 0; y < 350; ++y) {
            uint8_t b = s[3 + static_cast<std::size_t>(line) * 385 + 17 + y];
            for (int k = 0; k < 8; ++k)
                if (b & (0x80 >> k)) set[static_cast<std::size_t>(y) * 640 + 639 - 8 * line - k] = 1;
        }
    return set;
}

TEST_F(GScreen, InColourTheResultScreenIsPrintedWithBlackHeadlinesAndTheEscBoxOfThePrintout) {
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "mono" : "colour");
        start(Adapter::vga, mono);
        set_result_colours();
        show_result_screen(0.6L);
        const ScreenMemory before = machine().g.fb;
        // A new printer is made for each round, because an old one would still hold the screen and
        // the bytes of the round before.
        auto printer = std::make_shared<ScreenAtPrint>();
        machine().printer = printer;

        keys_state.key_code = 'D';
        print_result_screen();

        ASSERT_EQ(printer->bytes.size(), 3u + 80u * 385u);
        ASSERT_FALSE(printer->screen.empty());
        const ScreenMemory& during = printer->screen;
        // The printout holds exactly what the screen showed while printing.
        std::vector<uint8_t> printed = printed_pixels(printer->bytes);
        // Any colour but black prints as a dot, so black fills leave the paper white on the
        // printout.
        for (std::size_t i = 0; i < during.size(); ++i)
            ASSERT_EQ(printed[i], during[i] != 0 ? 1 : 0) << i % 640 << "," << i / 640;
        EXPECT_EQ(machine().g.fb, before);  // the screen's own look is back
        EXPECT_EQ(keys_state.key_code, '.');

        if (mono) {
            EXPECT_EQ(during, before);  // nothing is redrawn for the printout
            continue;
        }
        // The Esc box (160 x 16 around its centre) is white on black while
        // printing; every other change is a blue headline fill turned black.
        long fills = 0, esc_white = 0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                uint8_t b = px(before, x, y), d = px(during, x, y);
                bool in_esc =
                    std::abs(x - result_state.esc_box_x) <= 80 && std::abs(y - result_state.esc_box_y) <= 8;
                // The Esc box is drawn anew in other colours, so its old pixels do not matter;
                // only black and white are allowed, and its white pixels are counted.
                if (in_esc) {
                    ASSERT_TRUE(d == 0 || d == 15) << x << "," << y;
                    esc_white += d == 15;
                    continue;
                }
                // Outside the Esc box a single change is allowed, from colour 1 to 0. A headline
                // text or frame that changed would stop the test here.
                if (b != d) {
                    ASSERT_EQ(b, 1) << x << "," << y;
                    ASSERT_EQ(d, 0) << x << "," << y;
                    ++fills;
                }
            }
        EXPECT_GT(fills, 4 * 500);                                                      // four title boxes
        // The upper and lower edges of a frame 160 pixels wide already give 320 white pixels; the
        // sides and the text add more.
        EXPECT_GT(esc_white, 160 * 2);                                                  // at least its frame
        // The point lies 78 left of the centre, inside the half width of 80, so it samples the
        // fill next to the frame.
        EXPECT_NE(px(before, result_state.esc_box_x - 78, result_state.esc_box_y), 0);  // grey before
        EXPECT_EQ(px(during, result_state.esc_box_x - 78, result_state.esc_box_y),
                  0);  // black inside while printing
        leave_graphics();
    }
}

}  // namespace
