// The headless host: a virtual clock, a key script typed whenever the
// program waits for a key, snapshots of every screen waited on, a tone log.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hosts/shared/cp437.h"
#include "hosts/shared/key_player.h"
#include "hosts/shared/keyscript.h"
#include "platform/host.h"

struct ToneEvent {
    uint64_t start_ms;
    int hz;  // 0: silence from here
};

class HeadlessHost : public Host {
  public:
    HeadlessHost() = default;
    explicit HeadlessHost(std::vector<ScriptStep> steps) { player_.load(std::move(steps)); }
    void set_script(std::vector<ScriptStep> steps) { player_.load(std::move(steps)); }
    void set_snapshot_dir(const std::string& dir) { snapshot_dir_ = dir; }

    void present(const Machine&) override {}
    void pump(Machine& m, bool wait) override;
    void tone(int hz) override;
    void sleep_ms(Machine& m, int ms) override;
    void flush(Machine& m) override;

    const std::vector<ToneEvent>& tones() const { return tones_; }
    int snapshot_count() const { return snapshots_; }
    std::size_t steps_left() const { return player_.steps_left(); }
    // Write the current screen as snapshot NNN (000, 001, ...) into the snapshot
    // directory, created when missing (text: .txt and .attr; graphics: .png).
    // Without a snapshot directory nothing is written or counted.  A write
    // failure is reported on stderr once and the run goes on; the run then
    // ends as failed (snapshot_failed).
    void snapshot(const Machine& m);
    bool snapshot_failed() const { return snapshot_failed_; }

  private:
    KeyScriptPlayer player_;
    std::string snapshot_dir_;
    int snapshots_ = 0;
    bool snapshot_error_reported_ = false;  // a write failure is reported once
    bool snapshot_failed_ = false;
    std::vector<ToneEvent> tones_;
    uint64_t now_ms_ = 0;
};
