// The headless host: virtual time, scripted keys and a tone log (the
// snapshots are in snapshot.cpp).
#include "hosts/headless/headless.h"

#include "platform/crt.h"

void HeadlessHost::inject_busy(Machine& m) {
    (void)m;
    while (next_ < steps_.size() && steps_[next_].busy) {
        for (auto [ch, scan] : steps_[next_].keys) push_key(ch, scan);
        ++next_;
    }
}

void HeadlessHost::pump(Machine& m, bool wait) {
    if (!wait) {
        if (polls_since_wait_ < 2) ++polls_since_wait_;
        if (polls_since_wait_ >= 2) inject_busy(m);
        return;
    }
    inject_busy(m);
    if (!m.keys.empty()) return;
    snapshot(m);
    if (next_ >= steps_.size()) throw ScriptExhausted{};
    for (auto [ch, scan] : steps_[next_].keys) push_key(ch, scan);
    ++next_;
    polls_since_wait_ = 0;
}

void HeadlessHost::tone(int hz) {
    now_ms_ = machine().clock_ms;
    tones_.push_back({now_ms_, hz});
}

void HeadlessHost::sleep_ms(Machine& m, int ms) {
    inject_busy(m);
    if (ms > 0) m.clock_ms += static_cast<uint64_t>(ms);
    now_ms_ = m.clock_ms;
}

void HeadlessHost::flush(Machine& m) {
    inject_busy(m);
}
