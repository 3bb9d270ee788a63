#include "hosts/shared/key_player.h"

namespace {

void type_step(const ScriptStep& s, const KeyScriptPlayer::Typist& type) {
    for (auto [ch, scan] : s.keys) type(ch, scan);
}

}  // namespace

void KeyScriptPlayer::poll(const Typist& type) {
    // The drain loop of a key reader right after its wait polls once and
    // must not see the busy steps; the next poll of a busy program does.
    if (polls_since_step_ < 2) ++polls_since_step_;
    if (polls_since_step_ >= 2) type_busy_steps(type);
}

void KeyScriptPlayer::type_busy_steps(const Typist& type) {
    while (next_ < steps_.size() && steps_[next_].busy) type_step(steps_[next_++], type);
}

bool KeyScriptPlayer::type_next_step(const Typist& type) {
    if (next_ >= steps_.size()) return false;
    type_step(steps_[next_++], type);
    polls_since_step_ = 0;
    return true;
}
