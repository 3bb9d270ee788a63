// The headless host: virtual time, scripted keys and a tone log (the
// snapshots are in snapshot.cpp).
#include "hosts/headless/headless.h"

#include "platform/machine.h"

namespace {

KeyScriptPlayer::Typist into(Machine& m) {
    return [&m](uint8_t ch, uint8_t scan) { push_key(m, ch, scan); };
}

}  // namespace

void HeadlessHost::pump(Machine& m, bool wait) {
    if (!wait) {
        player_.poll(into(m));
        return;
    }
    player_.type_busy_steps(into(m));
    if (!m.keys.empty()) return;
    snapshot(m);
    if (!player_.type_next_step(into(m))) throw ScriptExhausted{};
}

void HeadlessHost::tone(int hz) {
    now_ms_ = machine().clock_ms;
    tones_.push_back({now_ms_, hz});
}

void HeadlessHost::sleep_ms(Machine& m, int ms) {
    player_.type_busy_steps(into(m));
    if (ms > 0) m.clock_ms += static_cast<uint64_t>(ms);
    now_ms_ = m.clock_ms;
}

void HeadlessHost::flush(Machine& m) {
    player_.type_busy_steps(into(m));
}
