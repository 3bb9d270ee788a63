/*
 * Checks what start-up and closing do to the text display: the normal attribute, the cursor shape,
 * the window and the refusal of 40-column modes. Each test puts the machine in a display mode,
 * runs the toolkit's start or reset, and reads the resulting state back.
 */
#include "platform/runtime.h"
#include "toolkit_fixture.h"

class Windows : public Toolkit {};

TEST_F(Windows, StartUpFixesTheNormalAttributeByDisplayMode) {
    struct Case {
        uint8_t mode;
        uint8_t attribute;
    };
    // Mode 7 and the colourless mode 2 get grey on black; mode 4, a graphics mode, gets attribute
    // 0.
    for (Case c : {Case{3, 0x17}, Case{2, 0x07}, Case{7, 0x07}, Case{4, 0x00}}) {
        start(c.mode);
        EXPECT_EQ(windows_state.start_mode, c.mode);
        EXPECT_EQ(windows_state.normal_attribute, c.attribute) << int(c.mode);
        EXPECT_EQ(textattr(), c.attribute);
        EXPECT_EQ(attr_at(1, 1), c.attribute);
        EXPECT_EQ(attr_at(80, 25), c.attribute);
        EXPECT_FALSE(checkbreak());  // on for the toolkit's start, off for the run
        EXPECT_TRUE(keys_state.sound_on);
        EXPECT_EQ(keys_state.window_key_code, 0);
    }
}

TEST_F(Windows, FortyColumnDisplayEndsTheProgramInColourText) {
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
        machine().echo_stdout = false;
        // The start is done by hand here, because init_windows is expected to throw and the
        // fixture's start could not be wrapped for each step.
        reset_machine(Adapter::vga, mode);
        init_text_toolkit();
        try {
            init_windows();
            ADD_FAILURE() << "mode " << int(mode) << " accepted";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(bios_video_mode(), 3);
        EXPECT_TRUE(tones().empty());
        EXPECT_TRUE(machine().stdout_copy.empty());
    }
}

TEST_F(Windows, CursorShapeFollowsTheStartMode) {
    for (uint8_t mode : {uint8_t{3}, uint8_t{7}}) {
        start(mode);
        set_cursor_shape(0);
        EXPECT_EQ(machine().cursor_start, 0x20);
        EXPECT_EQ(machine().cursor_end, 0);
        EXPECT_EQ(windows_state.cursor_state, 0);
        close_all_windows();
        EXPECT_EQ(machine().cursor_start, mode == 7 ? 12 : 6);
        EXPECT_EQ(machine().cursor_end, mode == 7 ? 13 : 7);
        EXPECT_EQ(windows_state.cursor_state, 1);
    }
}

TEST_F(Windows, CloseAllWindowsResetsTheTextScreen) {
    window(10, 5, 30, 8);
    textcolor(14);
    write_at(1, 1, "junk");
    close_all_windows();
    EXPECT_EQ(bios_video_mode(), 3);
    EXPECT_EQ(windmin(), 0);
    EXPECT_EQ(windmax(), (24 << 8) | 79);
    EXPECT_EQ(textattr(), 0x17);
    // Row 1 lies outside the window of rows 5 to 8 set above, so the whole screen must be cleared,
    // not just that window.
    EXPECT_EQ(row_text(1, 1, 4), "    ");
}
