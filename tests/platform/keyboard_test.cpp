// Keyboard buffer, readkey/keypressed over a host, sound and the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace {

// Tests the keyboard buffer, the tones and the delays through the state that machine() shares,
// with a host set beneath them. Keys enter through push_key, called by a test or by the host's
// pump, and leave through readkey one byte a call. The fixture runs on a headless host whose
// waiting keys come from a script. Two hosts written here take its place to record the calls made
// or to raise a break during a wait. A host is set after reset_machine and taken away again with
// set_host(nullptr) before the object dies.
std::vector<ScriptStep> script(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, steps, error)) << error;
    return steps;
}

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_machine();
        set_host(&host_);
    }
    void TearDown() override { set_host(nullptr); }
    HeadlessHost host_;
};

TEST_F(Keyboard, TypeAheadBufferHoldsItsCapacity) {
    for (std::size_t i = 0; i < type_ahead_capacity; ++i) EXPECT_TRUE(push_key('a'));
    EXPECT_FALSE(push_key('b'));
    // The refused 'b' neither grows the buffer nor replaces its last key.
    EXPECT_EQ(machine().keys.size(), type_ahead_capacity);
    EXPECT_EQ(machine().keys.back().first, 'a');
}

TEST_F(Keyboard, ExtendedKeyGivesZeroThenItsScanCode) {
    push_key(0, 59);  // F1
    // The character is not zero, so its scan code 45 is never returned: these two keys give three
    // bytes, 0, 59 and 'x'.
    push_key('x', 45);
    EXPECT_TRUE(keypressed());
    EXPECT_EQ(readkey(), 0);
    EXPECT_TRUE(keypressed());  // the pending scan code
    EXPECT_EQ(readkey(), 59);
    EXPECT_EQ(readkey(), 'x');
    EXPECT_FALSE(keypressed());

    push_key(0, 75);
    EXPECT_EQ(readkey(), 0);
    // The key leaves the buffer with its first byte, so the 75 is held apart from it and
    // keypressed has to answer for both places.
    EXPECT_TRUE(machine().keys.empty());
    EXPECT_TRUE(keypressed());  // only the pending second byte
    EXPECT_EQ(readkey(), 75);
    EXPECT_FALSE(keypressed());
}

TEST_F(Keyboard, EmptyTypeAheadKeepsThePendingSecondByte) {
    push_key(0, 77);
    push_key('a');
    push_key('b');
    // This read comes before the emptying so that 77 is already the pending byte; only 'a' and 'b'
    // are then dropped, and no extended key is cut in half.
    EXPECT_EQ(readkey(), 0);
    empty_type_ahead();
    EXPECT_TRUE(machine().keys.empty());
    EXPECT_TRUE(keypressed());
    EXPECT_EQ(readkey(), 77);
    EXPECT_FALSE(keypressed());
}

TEST_F(Keyboard, ReadkeyWaitsThroughTheHostAndKeypressedDoesNot) {
    host_.set_script(script("q { Esc F2 }"));
    EXPECT_FALSE(keypressed());  // a poll never types a waiting step
    // Two steps, not three: the braces make Esc and F2 one step.
    EXPECT_EQ(host_.steps_left(), 2u);
    EXPECT_EQ(readkey(), 'q');
    EXPECT_FALSE(keypressed());
    EXPECT_EQ(readkey(), 27);  // the burst arrives together
    EXPECT_TRUE(keypressed());
    EXPECT_EQ(readkey(), 0);
    EXPECT_EQ(readkey(), 60);
    // With no step left the wait ends in an exception, so a script that is too short cannot hang a
    // test.
    EXPECT_THROW(readkey(), ScriptExhausted);
}

// A host that records the calls a waiting readkey makes.
struct RecordingHost : Host {
    std::vector<std::string> calls;
    void present(const Machine&) override { calls.push_back("present"); }
    void pump(Machine&, bool wait) override {
        calls.push_back(wait ? "wait" : "poll");
        // The first blocking pump brings no key, which makes readkey go round its wait a second
        // time.
        if (wait && ++waits == 2) push_key('k');
    }
    void tone(int hz) override { calls.push_back("tone " + std::to_string(hz)); }
    void sleep_ms(Machine& m, int ms) override {
        calls.push_back("sleep " + std::to_string(ms));
        // The host moves the clock itself; the 25 ms checked at the end come from here.
        m.clock_ms += static_cast<uint64_t>(ms);
    }
    void flush(Machine&) override { calls.push_back("flush"); }
    int waits = 0;
};

TEST(KeyboardHost, WaitPresentsTheScreenBeforeEveryBlockingPump) {
    reset_machine();
    RecordingHost h;
    set_host(&h);
    EXPECT_EQ(readkey(), 'k');
    empty_type_ahead();
    sound(440);
    delay(25);
    delay(0);  // no time at all
    nosound();
    set_host(nullptr);
    // Each of the two waits has its own present before it. The delay of 0 leaves no "sleep 0", and
    // nosound reaches the host as a tone of 0 Hz.
    EXPECT_EQ(h.calls, (std::vector<std::string>{"present", "wait", "present", "wait", "flush", "tone 440",
                                                 "sleep 25", "tone 0"}));
    EXPECT_EQ(machine().clock_ms, 25u);
}

TEST_F(Keyboard, TonesAreLoggedOnTheVirtualClock) {
    machine().clock_ms = 0;
    sound(782);
    EXPECT_EQ(machine().tone_hz, 782);
    delay(70);
    nosound();
    EXPECT_EQ(machine().tone_hz, 0);
    delay(50);
    sound(586);
    delay(70);
    nosound();
    // 70 + 50 + 70 = 190: only the delays move the clock, and the four changes of tone fall at 0,
    // 70, 120 and 190.
    EXPECT_EQ(machine().clock_ms, 190u);
    const auto& t = host_.tones();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].start_ms, 0u);
    EXPECT_EQ(t[0].hz, 782);
    EXPECT_EQ(t[1].start_ms, 70u);
    EXPECT_EQ(t[1].hz, 0);
    EXPECT_EQ(t[2].start_ms, 120u);
    EXPECT_EQ(t[2].hz, 586);
    EXPECT_EQ(t[3].start_ms, 190u);
    EXPECT_EQ(t[3].hz, 0);
}

}  // namespace

namespace {

// A host on which Ctrl-Break is pressed while the program waits, then a key.
struct BreakingHost : Host {
    void present(const Machine&) override {}
    void pump(Machine& m, bool wait) override {
        if (!wait) return;
        // The break and the key come in the same pump, so an unchecked break still leaves readkey
        // a key to return.
        m.break_pending = true;
        push_key('k');
    }
    void tone(int) override {}
    void sleep_ms(Machine&, int) override {}
};

TEST(KeyboardBreak, CtrlBreakDuringAWaitEndsTheProgramOnlyWhileChecked) {
    BreakingHost h;
    reset_machine();
    set_host(&h);
    set_checkbreak(false);
    EXPECT_EQ(readkey(), 'k');
    // The unchecked break is used up by the read, not kept for the checked one below.
    EXPECT_FALSE(machine().break_pending);
    set_checkbreak(true);
    // A readkey that returned without an error would leave this 0 and fail the comparison with
    // 255.
    int code = 0;
    try {
        readkey();
    } catch (const RunError& e) {
        code = e.code;
    }
    set_host(nullptr);
    EXPECT_EQ(code, 255);
}

}  // namespace
