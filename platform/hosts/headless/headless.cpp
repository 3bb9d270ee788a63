// Placeholder until the headless host is complete.
#include "platform/hosts/headless/headless.h"

void HeadlessHost::pump(Machine&, bool wait) {
    if (wait) throw ScriptExhausted{};
}
void HeadlessHost::tone(int hz) { tones_.push_back({now_ms_, hz}); }
void HeadlessHost::sleep_ms(Machine& m, int ms) {
    now_ms_ += static_cast<uint64_t>(ms);
    m.clock_ms = now_ms_;
}
void HeadlessHost::flush(Machine&) {}
