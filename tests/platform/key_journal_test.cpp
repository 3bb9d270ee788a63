// The keyboard's journal: readkey's and keypressed's answers given again in
// their order, a letter that chose an answer given as the letter of that
// answer where the letters are others, one that chose nothing as one that
// chooses nothing there either.
#include "platform/key_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

class KeyJournal : public ::testing::Test {
  protected:
    void SetUp() override { reset_machine(); }
    void TearDown() override {
        key_journal_stop();
        reset_machine();
    }
};

// One key read where `letters` choose (none: outside any).
uint8_t read_with(const char* letters) {
    if (letters == nullptr) return readkey();
    const ChoiceLetters choosing(letters);
    return readkey();
}

struct Case {
    const char* what;
    uint8_t typed;
    const char* recorded_with;  // the letters at the read when it was typed
    const char* replayed_with;  // and when it is replayed
    uint8_t replayed;
};

const Case cases[] = {
    {"a hot letter: the same item's", 'K', "ISK", "ISQ", 'Q'},
    {"its small letter: the small one", 'k', "ISK", "ISQ", 'q'},
    {"the same letter in both", 'S', "ISK", "ISQ", 'S'},
    {"the yes of the question", 't', "TN", "YN", 'y'},
    {"a letter that chose nothing, hot in the replay", 'Q', "ISK", "ISQ", 'A'},
    {"  ... and its small letter", 'y', "TN", "YN", 'a'},
    {"  ... never one of the replay's letters", 'A', "IJ", "ABCDE", 'F'},
    {"a letter that chose nothing and chooses nothing", 'x', "ISK", "ISQ", 'x'},
    {"a digit that chose nothing", '5', "ISK", "ISQ", '5'},
    {"a hot digit", '2', "12", "AB", 'B'},
    {"an item the replay has not", 'C', "ABC", "AB", 'C'},
    {"Enter", 13, "ISK", "ISQ", 13},
    {"outside the choosing reads", 'K', nullptr, "ISQ", 'K'},
    {"replayed outside them", 'K', "ISK", nullptr, 'K'},
};

}  // namespace

TEST_F(KeyJournal, ReplaysEachReadInTheLettersOfTheReplay) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        key_journal_start();
        push_key(c.typed);
        EXPECT_EQ(read_with(c.recorded_with), c.typed);
        EXPECT_EQ(key_journal_replay(), 1u);
        EXPECT_TRUE(key_journal_replaying());
        EXPECT_EQ(read_with(c.replayed_with), c.replayed);
        EXPECT_FALSE(key_journal_replaying());
        EXPECT_FALSE(key_journal_diverged());
    }
}

// The answers come back in their order, keypressed's among readkey's, with
// the second code of an extended key as it was; after them the keys are the
// host's again, recorded after the journal's own.
TEST_F(KeyJournal, GivesTheAnswersInTheirOrderThenTheHostsKeys) {
    key_journal_start();
    EXPECT_FALSE(keypressed());
    push_key(0, 0x4B);  // Left: its second code is the code of K
    push_key('s');
    EXPECT_TRUE(keypressed());
    EXPECT_EQ(read_with("ISK"), 0);
    EXPECT_EQ(readkey(), 0x4B);
    EXPECT_EQ(read_with("ISK"), 's');
    EXPECT_EQ(key_journal_size(), 5u);

    EXPECT_EQ(key_journal_replay(), 5u);
    push_key('z');  // the host's key waits for the journal's end
    EXPECT_FALSE(keypressed());
    EXPECT_TRUE(keypressed());
    EXPECT_EQ(read_with("ISQ"), 0);
    EXPECT_EQ(readkey(), 0x4B);
    EXPECT_EQ(read_with("QSI"), 's');
    EXPECT_FALSE(key_journal_replaying());
    EXPECT_EQ(readkey(), 'z');
    EXPECT_EQ(key_journal_size(), 6u);
}

// A read of another kind than the one recorded ends the replay there: the
// rest of the journal is dropped and the host's keys are read.
TEST_F(KeyJournal, AReadOfAnotherKindEndsTheReplay) {
    key_journal_start();
    push_key('a');
    push_key('b');
    readkey();
    readkey();
    key_journal_replay();
    push_key('c');
    EXPECT_TRUE(keypressed());  // the host's answer: 'c' waits
    EXPECT_TRUE(key_journal_diverged());
    EXPECT_FALSE(key_journal_replaying());
    EXPECT_EQ(readkey(), 'c');
    EXPECT_EQ(key_journal_size(), 2u);  // keypressed, readkey
}

// Without a journal nothing is kept.
TEST_F(KeyJournal, StoppedRecordsNothing) {
    key_journal_stop();
    push_key('a');
    readkey();
    EXPECT_EQ(key_journal_size(), 0u);
    EXPECT_EQ(key_journal_replay(), 0u);
    EXPECT_FALSE(key_journal_replaying());
    push_key('b');
    EXPECT_EQ(readkey(), 'b');
}
