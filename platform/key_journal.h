// The journal of the keyboard: every answer the console's readkey and
// keypressed gave the program since its start, kept (when a host asks) so
// that the program can be run again from its start to the same wait, with
// nothing shown or heard on the way: the page does so when its language
// changes, and the program then shows the same screen in the other language.
//
// The program is the same function of these answers in every language but
// one: where it chooses by letters (a menu's hot letters, the answers of the
// yes/no question), the letters are the language's.  The program names such
// letters for the reads they judge (ChoiceLetters); a letter read there is
// kept as the choice it made, and given back as the letter of that choice
// in the language of the replay.  A letter that chose nothing is given back
// as one that chooses nothing there either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Starts a new journal and records every read from now on (the start of a run).
void key_journal_start();
// No journal: nothing is recorded (the state without a host that asks).
void key_journal_stop();
// The reads recorded so far are answered again, from the first, before any
// key of the host is read; the journal goes on recording after them.  Gives
// the number of answers to replay.
std::size_t key_journal_replay();
// True while the answers are replayed: a host shows, sounds and waits for
// nothing meanwhile.
bool key_journal_replaying();
// The reads recorded, and whether the last replay met a read of another
// kind than the one recorded (the rest of it was dropped and the program
// went on with the host's keys).
std::size_t key_journal_size();
bool key_journal_diverged();

// While one is alive, the letters (digits or capitals; either case of a
// letter counts) that choose the program's answers at the reads it makes:
// letters[i] chooses answer i + 1.  The one made last counts.
class ChoiceLetters {
  public:
    explicit ChoiceLetters(std::string letters);
    ~ChoiceLetters();
    ChoiceLetters(const ChoiceLetters&) = delete;
    ChoiceLetters& operator=(const ChoiceLetters&) = delete;

    const std::string& letters() const { return letters_; }
    const ChoiceLetters* before() const { return before_; }

  private:
    std::string letters_;
    const ChoiceLetters* before_;
};

// For the console (platform/crt.cpp): the replayed answer of the next read,
// when there is one, and the answers it read from the host, recorded.
std::optional<uint8_t> key_journal_next_key();
std::optional<bool> key_journal_next_pressed();
void key_journal_note_key(uint8_t code);
void key_journal_note_pressed(bool pressed);
