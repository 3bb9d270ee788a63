/*
 * Exercises the graphics viewport module on the headless machine, from opening to closing and
 * through its failure reports. A normal run calls init_VPorts, then open_screen_viewport, and ends
 * with close_VPorts or leave_graphics. A failure goes through a reporter that returns to text,
 * writes its message, waits for a key and ends the program, so those tests queue a key first and
 * catch the exit. The last two tests add a saved text screen and check that leaving graphics
 * brings it back.
 */
#include "program/viewports/vports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/started_program.h"
#include "hosts/headless/headless.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/screen.h"
#include "program/text_windows/twindows.h"
#include "program/viewports/gprint.h"
#include "program/viewports/vports_testing.h"

namespace {

// Passed to init_VPorts wherever the driver files should be found; the missing-driver test passes
// an empty directory instead.
const std::string drivers = OBRAVIK_DATA_DIR;

class VPorts : public StartedProgram<StartStage::exit_handling> {
  protected:
    void start(Adapter adapter = Adapter::vga) { start_program(adapter); }
    void SetUp() override { start(); }

    void keys(const std::string& script) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_key_script(script, steps, error)) << error;
        host_.set_script(std::move(steps));
    }

    // Runs f, which must end the program through the reporter; gives the exit code.
    template <class F>
    int exit_code_of(F f) {
        // The program's end arrives here as a ProgramExit exception. If f returns instead, the
        // test is marked as failed and gets -1, which matches none of the expected codes.
        try {
            f();
        } catch (const ProgramExit& e) {
            return e.code;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }

    int warning_tones() const {
        int n = 0;
        // Silences are recorded as tones of 0 Hz, so they are left out of the count.
        for (const auto& t : host_.tones()) n += t.hz != 0;
        return n;
    }
};

TEST_F(VPorts, DetectedVgaRunsInTheEgaCompatibleMode) {
    // Driver 0 asks for detection. The mode picked has 350 lines rather than 480, which keeps each
    // half of the screen small enough to be saved as one image.
    init_VPorts(0, 0, drivers);
    EXPECT_TRUE(vports_state.vports_ready);
    EXPECT_EQ(vports_state.graph_driver, VGA);
    EXPECT_EQ(vports_state.graph_mode, VGAMED);
    EXPECT_EQ(vports_state.max_x, 639);
    EXPECT_EQ(vports_state.max_y, 349);
    EXPECT_EQ(print_margin_state.print_margin, 12);
    EXPECT_EQ(viewport_count(), 0);

    ViewportRecord* vp = nullptr;
    open_screen_viewport(vp);
    ASSERT_NE(vp, nullptr);
    // The record belongs to current_viewport and vp merely points at it. close_VPorts empties
    // current_viewport, so vp must not be used after that call.
    EXPECT_EQ(vp, vports_state.current_viewport.get());
    EXPECT_EQ(vp->x2, 639);
    EXPECT_EQ(vp->y2, 349);
    // The 350 lines are split into 0..174 and 175..349. In 16 colours a row of 640 pixels takes
    // 320 bytes, so each half needs about 56000 bytes, below 64 KB. A size of 0 would mean that
    // the image is too large, hence the check below.
    EXPECT_EQ(vp->upper_size, imagesize(0, 0, 639, 174));
    EXPECT_EQ(vp->lower_size, imagesize(0, 175, 639, 349));
    EXPECT_NE(vp->upper_size, 0);
    EXPECT_EQ(viewport_count(), 1);
    // Just the record itself is counted; the sizes of the two image halves are not added.
    EXPECT_EQ(viewport_memory(), static_cast<int32_t>(sizeof(ViewportRecord)));
    // The current point is the bottom-left corner, colours from vports_state.viewport_colours.
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 349);
    EXPECT_EQ(getbkcolor(), 1);
    EXPECT_EQ(getcolor(), 15);
    viewporttype v;
    getviewsettings(v);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, 639);
    EXPECT_EQ(v.bottom, 349);
    EXPECT_TRUE(v.clip);

    close_VPorts();
    EXPECT_FALSE(vports_state.vports_ready);
    EXPECT_FALSE(machine().g.active);
    EXPECT_EQ(vports_state.current_viewport, nullptr);
    EXPECT_EQ(viewport_count(), 0);
    EXPECT_EQ(viewport_memory(), 0);
}

TEST_F(VPorts, ActivateRestoresTheSettingsStoredAtOpening) {
    init_VPorts(0, 0, drivers);
    ViewportColours c;
    // The current colours are read first and two of them changed, so the others keep their values;
    // the checks on footer and spare at the end rely on that. This must happen before the viewport
    // is opened, since opening stores the settings.
    get_viewport_colours(c);
    c.background = 3;
    c.drawing = 14;
    set_viewport_colours(c);
    ViewportRecord* vp = nullptr;
    open_screen_viewport(vp);

    // Upsets the window, colours, line, fill, text alignment and current point, so that
    // activate_viewport has something to restore in each of them.
    setviewport(10, 10, 100, 100, true);
    setcolor(4);
    setbkcolor(2);
    setlinestyle(DOTTED_LINE, 0, THICK_WIDTH);
    setfillstyle(SOLID_FILL, 9);
    settextjustify(CENTER_TEXT, TOP_TEXT);
    moveto(50, 60);

    activate_viewport();
    viewporttype v;
    getviewsettings(v);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.top, 0);
    EXPECT_EQ(v.right, 639);
    EXPECT_EQ(v.bottom, 349);
    EXPECT_EQ(getcolor(), 14);
    EXPECT_EQ(getbkcolor(), 3);
    linesettingstype ls;
    getlinesettings(ls);
    EXPECT_EQ(ls.linestyle, vp->line_style);
    EXPECT_EQ(ls.thickness, 1);
    // Comparing with the record alone would also pass if the record had picked up the dotted line,
    // so the value is checked against the constant too.
    EXPECT_EQ(ls.linestyle, SOLID_LINE);
    fillsettingstype fs;
    getfillsettings(fs);
    EXPECT_EQ(fs.pattern, vp->fill_pattern);
    EXPECT_EQ(fs.color, vp->fill_colour);
    textsettingstype ts;
    gettextsettings(ts);
    EXPECT_EQ(ts.horiz, vp->horiz);
    EXPECT_EQ(ts.vert, vp->vert);
    EXPECT_EQ(ts.horiz, LEFT_TEXT);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 349);

    ViewportColours back;
    get_viewport_colours(back);
    EXPECT_EQ(back.background, 3);
    EXPECT_EQ(back.footer, 12);
    EXPECT_EQ(back.spare, 14);
}

TEST_F(VPorts, TallScreenFailsTheImageSizeRule) {
    // The reporter waits for a key before it ends the program. The check that no steps are left
    // shows that this key was taken.
    keys("x");
    init_VPorts(VGA, VGAHI, drivers);  // 640 x 480: a half takes 64 KB or more
    EXPECT_EQ(vports_state.max_y, 479);
    ViewportRecord* vp = nullptr;
    // At 480 lines each half has 240 rows of 320 bytes, 76800 in all, which is beyond the 64 KB
    // limit for one image.
    EXPECT_EQ(exit_code_of([&] { open_screen_viewport(vp); }), 1);
    EXPECT_EQ(machine().stdout_copy, "VPorts message:-  Viewport memory exceeds 128 KB\n");
    EXPECT_FALSE(vports_state.vports_ready);
    EXPECT_FALSE(machine().g.active);
    EXPECT_EQ(vports_state.current_viewport, nullptr);
    EXPECT_EQ(warning_tones(), 3);
    EXPECT_EQ(host_.steps_left(), 0u);
    // The text screen was reset before the report was written on it.
    EXPECT_EQ(machine().text[0], 'V');
    EXPECT_EQ(machine().cursor_start, 6);
}

TEST_F(VPorts, MissingDriverFileReportsTheLibraryText) {
    std::filesystem::path empty = std::filesystem::path(OBRAVIK_TEST_TMP) / "vports-no-drivers";
    // Succeeds as well when the directory is left from an earlier run.
    std::filesystem::create_directories(empty);
    keys("Enter");
    EXPECT_EQ(exit_code_of([&] { init_VPorts(0, 0, empty.string()); }), 1);
    // After a failed start the driver variable contains the graphics error code instead of a
    // driver number.
    int code = vports_state.graph_driver;
    EXPECT_EQ(code, grFileNotFound);
    EXPECT_EQ(machine().stdout_copy, "Graph message:- \n\n" + grapherrormsg(grFileNotFound) + "\n");
    EXPECT_FALSE(vports_state.vports_ready);
    EXPECT_EQ(warning_tones(), 3);
}

TEST_F(VPorts, WarningTonesFollowTheSoundSwitch) {
    // With sound off the report and the exit code stay the same and just the tones are missing.
    // The failure used here is opening a viewport before init_VPorts.
    keys_state.sound_on = false;
    keys("Enter");
    ViewportRecord* vp = nullptr;
    EXPECT_EQ(exit_code_of([&] { open_screen_viewport(vp); }), 1);
    EXPECT_EQ(machine().stdout_copy, "VPorts message:-  VPorts not initialized (use init_VPorts)\n");
    EXPECT_EQ(warning_tones(), 0);
}

TEST_F(VPorts, ModuleMisuseIsReported) {
    keys("Enter");
    EXPECT_EQ(exit_code_of([] { close_VPorts(); }), 1);
    EXPECT_EQ(machine().stdout_copy, "VPorts message:-  VPorts not initialized (use init_VPorts)\n");

    // A new start is needed because the first part has ended the program and left its text in the
    // copy of standard output.
    start();
    keys("Enter");
    init_VPorts(0, 0, drivers);
    EXPECT_EQ(exit_code_of([] { init_VPorts(0, 0, drivers); }), 1);
    EXPECT_EQ(machine().stdout_copy, "VPorts message:-  An attempt to call init_VPorts twice\n");
    EXPECT_FALSE(machine().g.active);  // graphics closed before the report
}

TEST_F(VPorts, AllocationFailureReportsTheMemoryFigures) {
    keys("Enter");
    init_VPorts(0, 0, drivers);
    // Must come after init_VPorts and directly before the open, so that the allocation that fails
    // is the one for the viewport record. That is why the report names the size of that record and
    // still shows no open viewports.
    vports_fail_next_allocation();
    ViewportRecord* vp = nullptr;
    EXPECT_EQ(exit_code_of([&] { open_screen_viewport(vp); }), 1);
    const std::string& out = machine().stdout_copy;
    std::vector<std::string> lines;
    // Splits the output at line breaks. Text after the last break would be dropped, so the count
    // of 6 also relies on the final line being ended.
    for (std::size_t p = 0, q; (q = out.find('\n', p)) != std::string::npos; p = q + 1)
        lines.push_back(out.substr(p, q - p));
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0], "VPorts message:-   Memory overflow or fragmentation");
    EXPECT_EQ(lines[1], "Number of opened viewports: 0");
    EXPECT_EQ(lines[2], "Heap memory used .........: 0");
    EXPECT_EQ(lines[3], "Extra memory needed ......: " + std::to_string(sizeof(ViewportRecord)));
    // The label is 28 characters long and the number follows it. The amount of free memory is not
    // fixed by the test, so the labels are compared exactly and the first figure just has to be
    // above zero.
    EXPECT_EQ(lines[4].substr(0, 28), "System.MemAvail ..........: ");
    EXPECT_EQ(lines[5].substr(0, 28), "System.MaxAvail ..........: ");
    EXPECT_GT(std::stol(lines[4].substr(28)), 0);
    EXPECT_FALSE(machine().g.active);
}

// The way back from graphics and a failure while graphics are up.
TEST_F(VPorts, LeaveGraphicsReturnsToTheSavedTextScreen) {
    write_at(1, 1, "backdrop");
    save_screen();
    init_VPorts(0, 0, drivers);
    ViewportRecord* vp = nullptr;
    open_screen_viewport(vp);
    // The test sets this flag itself, as init_VPorts and open_screen_viewport are called directly
    // here.
    exit_state.graphics_active = true;
    // Overwrites the backdrop, so the "b" expected below can come just from the saved screen and
    // not from text memory left untouched.
    write_at(1, 1, "xxxxxxxx");
    leave_graphics();
    EXPECT_FALSE(exit_state.graphics_active);
    EXPECT_FALSE(machine().g.active);
    EXPECT_FALSE(vports_state.vports_ready);
    // The saved screen is put back but stays on the stack.
    EXPECT_EQ(screen_state.saved_screen_count, 1);
    EXPECT_EQ(machine().text[0], 'b');
}

TEST_F(VPorts, FailureWithGraphicsUpReturnsToTextFirst) {
    write_at(1, 1, "backdrop");
    save_screen();
    init_VPorts(0, 0, drivers);
    ViewportRecord* vp = nullptr;
    open_screen_viewport(vp);
    exit_state.graphics_active = true;

    // Takes a snapshot while the error box waits for its key. By the time exit_handler returns,
    // the box is gone and the cursor is back, so these facts could not be checked afterwards.
    struct Probe : HeadlessHost {
        bool graphics_at_wait = true;
        bool cursor_hidden_at_wait = false;
        std::array<uint8_t, 4000> text{};
        // A later wait overwrites the snapshot of an earlier one. The call on to HeadlessHost is
        // needed for the scripted key to arrive; without it the wait would not end.
        void pump(Machine& m, bool wait) override {
            if (wait) {
                graphics_at_wait = m.g.active;
                cursor_hidden_at_wait = m.cursor_start == 0x20;
                text = m.text;
            }
            HeadlessHost::pump(m, wait);
        }
    } probe;
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_key_script("Enter", steps, error));
    probe.set_script(steps);
    set_host(&probe);
    // The cursor starts visible, so the test can tell that it is hidden during the wait and shown
    // again at the end.
    set_cursor_visible(true);

    // 200 is the run error for division by zero, whose Polish message is looked for in the box
    // below.
    EXPECT_EQ(exit_handler(200), 0);
    EXPECT_FALSE(probe.graphics_at_wait);
    EXPECT_TRUE(probe.cursor_hidden_at_wait);  // hidden while the box waits
    EXPECT_EQ(probe.text[0], 'b');             // the box stands on the saved text screen
    std::string row3;
    // A row takes 160 bytes with the character at each even offset and its attribute after it, so
    // row 3 starts at 2 * 160 and the loop steps by two.
    for (int x = 0; x < 80; ++x) row3 += static_cast<char>(probe.text[2 * 160 + 2 * x]);
    EXPECT_NE(row3.find("Dzielenie przez zero."), std::string::npos);
    EXPECT_FALSE(exit_state.graphics_active);
    EXPECT_FALSE(vports_state.vports_ready);
    EXPECT_EQ(screen_state.saved_screen_count, 0);
    EXPECT_EQ(screen_state.cursor_visible, 1);
    // The probe is a local object, so the fixture's host must be put back before it goes out of
    // scope, or the machine would keep a pointer to a dead object.
    set_host(&host_);
}

}  // namespace
