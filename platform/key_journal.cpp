#include "platform/key_journal.h"

#include <vector>

namespace {

struct Entry {
    bool is_key = true;  // a readkey's code, else a keypressed's answer
    uint8_t code = 0;    // the code, or the answer (0 or 1)
    int8_t choice = -1;  // -1: not a letter judged as a choice; 0: one that chose nothing; n: answer n
};

struct Journal {
    bool recording = false;
    bool diverged = false;
    std::vector<Entry> entries;
    std::size_t next = 0;        // the next entry to replay
    std::size_t replay_end = 0;  // replaying while next < replay_end
    const ChoiceLetters* choices = nullptr;
};

Journal& journal() {
    static Journal j;
    return j;
}

const std::string* current_choice_letters() {
    const ChoiceLetters* c = journal().choices;
    return c ? &c->letters() : nullptr;
}

uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

// The answer a code chooses among letters (1-based), or 0.
int choice_of(const std::string& letters, uint8_t code) {
    if (code == 0) return 0;
    const std::size_t i = letters.find(static_cast<char>(upper(code)));
    return i == std::string::npos ? 0 : static_cast<int>(i + 1);
}

bool letter_or_digit(uint8_t c) {
    c = upper(c);
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The code to give for e where the letters of the reading code are those
// in use now.
uint8_t replayed(const Entry& e) {
    const std::string* letters = current_choice_letters();
    if (e.choice < 0 || letters == nullptr) return e.code;
    const bool small = e.code >= 'a' && e.code <= 'z';
    auto cased = [small](uint8_t c) {
        return small && c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
    };
    if (e.choice > 0) {
        const auto i = static_cast<std::size_t>(e.choice - 1);
        if (i < letters->size() && (*letters)[i] != '\0') return cased(static_cast<uint8_t>((*letters)[i]));
        return e.code;
    }
    if (choice_of(*letters, e.code) == 0) return e.code;
    for (uint8_t c = 'A'; c <= 'Z'; ++c)
        if (choice_of(*letters, c) == 0) return cased(c);
    return e.code;
}

// The next entry to replay when it is of the kind asked for; another kind
// ends the replay there.
const Entry* next_entry(bool is_key) {
    Journal& j = journal();
    if (j.next >= j.replay_end) return nullptr;
    const Entry& e = j.entries[j.next];
    if (e.is_key != is_key) {
        j.diverged = true;
        j.entries.resize(j.next);
        j.replay_end = j.next;
        return nullptr;
    }
    ++j.next;
    return &e;
}

void note(Entry e) {
    Journal& j = journal();
    if (!j.recording || j.next < j.replay_end) return;
    j.entries.push_back(e);
    j.next = j.replay_end = j.entries.size();
}

}  // namespace

ChoiceLetters::ChoiceLetters(std::string letters) : letters_(std::move(letters)), before_(journal().choices) {
    journal().choices = this;
}

ChoiceLetters::~ChoiceLetters() {
    journal().choices = before_;
}

void key_journal_start() {
    Journal& j = journal();
    j.recording = true;
    j.diverged = false;
    j.entries.clear();
    j.next = j.replay_end = 0;
}

void key_journal_stop() {
    key_journal_start();
    journal().recording = false;
}

std::size_t key_journal_replay() {
    Journal& j = journal();
    j.diverged = false;
    j.next = 0;
    j.replay_end = j.entries.size();
    return j.replay_end;
}

bool key_journal_replaying() {
    const Journal& j = journal();
    return j.next < j.replay_end;
}

std::size_t key_journal_size() {
    return journal().entries.size();
}

bool key_journal_diverged() {
    return journal().diverged;
}

std::optional<uint8_t> key_journal_next_key() {
    const Entry* e = next_entry(true);
    if (!e) return std::nullopt;
    return replayed(*e);
}

std::optional<bool> key_journal_next_pressed() {
    const Entry* e = next_entry(false);
    if (!e) return std::nullopt;
    return e->code != 0;
}

void key_journal_note_key(uint8_t code) {
    const std::string* letters = current_choice_letters();
    int8_t choice = -1;
    if (letters != nullptr && code != 0) {
        const int c = choice_of(*letters, code);
        if (c > 0)
            choice = static_cast<int8_t>(c);
        else if (letter_or_digit(code))
            choice = 0;
    }
    note({.is_key = true, .code = code, .choice = choice});
}

void key_journal_note_pressed(bool pressed) {
    note({.is_key = false, .code = static_cast<uint8_t>(pressed ? 1 : 0), .choice = -1});
}
