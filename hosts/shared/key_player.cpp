#include "hosts/shared/key_player.h"

void KeyScriptPlayer::type(const ScriptStep& s) {
    for (auto [ch, scan] : s.keys) type_(ch, scan);
}

void KeyScriptPlayer::poll() {
    // The drain loop of a key reader right after its wait polls once and
    // must not see the busy steps; the next poll of a busy program does.
    if (polls_since_step_ < 2) ++polls_since_step_;
    if (polls_since_step_ >= 2) type_busy_steps();
}

void KeyScriptPlayer::type_busy_steps() {
    while (next_ < steps_.size() && steps_[next_].busy) type(steps_[next_++]);
}

bool KeyScriptPlayer::type_next_step() {
    if (next_ >= steps_.size()) return false;
    type(steps_[next_++]);
    polls_since_step_ = 0;
    return true;
}
