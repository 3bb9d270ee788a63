// The headless host: virtual time, scripted keys, snapshots, a tone log.
#include "hosts/headless/headless.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>

#include "platform/crt.h"
#include "platform/outfile.h"
#include "platform/png.h"

// ---------------------------------------------------------------- the host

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

void HeadlessHost::flush(Machine& m) { inject_busy(m); }

void HeadlessHost::snapshot(const Machine& m) {
    if (snapshot_dir_.empty()) return;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", snapshots_);
    ++snapshots_;
    std::filesystem::path base = std::filesystem::path(snapshot_dir_) / number;
    std::string error;
    std::error_code ec;
    std::filesystem::create_directories(snapshot_dir_, ec);
    if (ec) {
        error = "cannot create " + snapshot_dir_ + ": " + ec.message();
    } else if (m.g.active) {
        try {
            write_graphics_screen_png(base.string() + ".png", error);
        } catch (const std::exception& e) {
            error = e.what();
        }
    } else {
        for (const auto& [ext, body] : {std::pair{".txt", text_screen_utf8(m)}, std::pair{".attr", text_screen_attrs(m)}}) {
            if (!write_file_atomically(base.string() + ext, body, error)) break;
        }
    }
    if (!error.empty()) snapshot_failed_ = true;
    if (!error.empty() && !snapshot_error_reported_) {
        snapshot_error_reported_ = true;
        std::fprintf(stderr, "obravik: snapshot: %s\n", error.c_str());
    }
}
