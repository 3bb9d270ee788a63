/*
 * Checks beeps and key reading on the simulated clock, where tones() lists pairs of a pitch and
 * the millisecond it starts, pitch 0 being silence. In a key script, braces hold keys that arrive
 * in one burst and "~" marks a key typed ahead. Results are read from keys_state: read_key() sets
 * key_code, read_key_code() the window_key fields.
 */
#include "toolkit_fixture.h"

using Tones = std::vector<std::pair<int, uint64_t>>;

class Keys : public Toolkit {};

TEST_F(Keys, BeepSoundsTheToneTableDownToOneThenPauses) {
    struct Case {
        int16_t count;
        Tones tones;
        uint64_t end_ms;
    };
    // Entries are played from the count down to 1, 70 ms each, then a pause of 50 ms: beep(2)
    // plays 586 and 782 Hz and ends at 140 + 50 = 190. Zero and negative counts take no time.
    const Case cases[] = {
        {0, {}, 0},
        {-1, {}, 0},
        {1, {{782, 0}, {0, 70}}, 120},
        {2, {{586, 0}, {0, 70}, {782, 70}, {0, 140}}, 190},
        {3, {{782, 0}, {0, 70}, {586, 70}, {0, 140}, {782, 140}, {0, 210}}, 260},
    };
    for (const Case& c : cases) {
        start();
        beep(c.count);
        EXPECT_EQ(tones(), c.tones) << "beep(" << c.count << ")";
        EXPECT_EQ(machine().clock_ms, c.end_ms) << "beep(" << c.count << ")";
    }
}

TEST_F(Keys, WarnBeepIsShorterAndObeysTheSoundSwitch) {
    // Tones of 50 ms and a pause of 30 ms: 3 * 50 + 30 = 180.
    warn_beep(3);
    EXPECT_EQ(tones(), (Tones{{782, 0}, {0, 50}, {586, 50}, {0, 100}, {782, 100}, {0, 150}}));
    EXPECT_EQ(machine().clock_ms, 180u);

    start();
    keys_state.sound_on = false;
    warn_beep(3);
    EXPECT_TRUE(tones().empty());
    EXPECT_EQ(machine().clock_ms, 0u);
    keys_state.sound_on = true;
    warn_beep(0);
    EXPECT_TRUE(tones().empty());
}

TEST_F(Keys, ReadKeyBeepsOnceAndKeepsTheLastKeyOfABurst) {
    struct Case {
        const char* script;
        uint8_t key;
    };
    // The last key of a burst decides, letters come out as capitals, and an extended key such as
    // F1 gives 0.
    const Case cases[] = {
        {"a", 'A'},  {"{ a b c }", 'C'}, {"F1", 0},     {"{ F1 x }", 'X'}, {"{ x F1 }", 0},
        {"Esc", 27}, {"{ 1 z }", 'Z'},   {"~a b", 'B'},  // typed while the program was busy: discarded
    };
    for (const Case& c : cases) {
        start();
        keys(c.script);
        read_key();
        EXPECT_EQ(keys_state.key_code, c.key) << c.script;
        EXPECT_EQ(tones(), (Tones{{782, 0}, {0, 70}})) << c.script;
        EXPECT_EQ(host_.steps_left(), 0u) << c.script;
        EXPECT_TRUE(machine().keys.empty()) << c.script;
    }
}

TEST_F(Keys, UpcasingTouchesOnlyAToZ) {
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<uint8_t>(c);
        uint8_t expected = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b;
        EXPECT_EQ(upcase_key(b), expected) << c;
    }
    // A byte of the code page's accented letters comes through unchanged.
    push_key(0x82);
    read_key_code();
    EXPECT_EQ(keys_state.window_key, 0x82);
}

TEST_F(Keys, ReadKeyCodeKeepsTypeAheadAndTheScanCode) {
    // Unlike read_key(), this call neither discards the typed-ahead key nor beeps.
    keys("~a b");
    read_key_code();
    EXPECT_EQ(keys_state.window_key, 'A');  // typed ahead, delivered
    EXPECT_TRUE(tones().empty());

    keys("{ b Right }");
    read_key_code();
    EXPECT_EQ(keys_state.window_key, 0);
    EXPECT_EQ(keys_state.window_key_scan, 77);
    // An extended key is coded as its scan code times 256, a plain one as its character, so the
    // two cannot collide.
    EXPECT_EQ(keys_state.window_key_code, 77 * 256);

    keys("{ Right q }");
    read_key_code();
    EXPECT_EQ(keys_state.window_key, 'Q');
    EXPECT_EQ(keys_state.window_key_scan, 0);
    EXPECT_EQ(keys_state.window_key_code, 'Q');
}

TEST_F(Keys, AltGThroughReadKeyCodeTogglesTheWarningBeeps) {
    ASSERT_TRUE(keys_state.sound_on);
    keys("Alt+G Alt+G { Alt+G x } Alt+G");
    read_key_code();
    EXPECT_EQ(keys_state.window_key_code, 0x2200);
    EXPECT_FALSE(keys_state.sound_on);
    warn_beep(3);
    EXPECT_TRUE(tones().empty());

    read_key_code();
    EXPECT_TRUE(keys_state.sound_on);
    warn_beep(1);
    EXPECT_EQ(tones(), (Tones{{782, 0}, {0, 50}}));

    read_key_code();  // Alt+G followed by x in one burst: the burst counts as x
    EXPECT_TRUE(keys_state.sound_on);

    // Only read_key_code() acts on Alt+G.
    read_key();  // through read_key Alt+G is just an extended key
    EXPECT_EQ(keys_state.key_code, 0);
    EXPECT_TRUE(keys_state.sound_on);
}

TEST_F(Keys, WarningBeepsAreSilentBeforeTheTextWindowsStart) {
    machine().echo_stdout = false;
    reset_machine();
    keys_state.sound_on = false;  // the state at program start
    // This step leaves the switch off; init_windows() turns it on.
    init_text_toolkit();
    warn_beep(2);
    EXPECT_TRUE(tones().empty());
    init_windows();
    EXPECT_TRUE(keys_state.sound_on);
}

TEST_F(Keys, WaitForEscBeepsAtEveryKey) {
    keys("a Enter F1 Esc b");
    wait_for_esc();
    EXPECT_EQ(keys_state.key_code, 27);
    // The key after Esc stays unread.
    EXPECT_EQ(host_.steps_left(), 1u);
    int beeps = 0;
    for (auto [hz, t] : tones()) beeps += hz == 782;
    EXPECT_EQ(beeps, 4);
}
