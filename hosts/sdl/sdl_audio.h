// The loudspeaker of the real hosts: a square wave through SDL audio.
//
// Tones have exact lengths: the hosts know from tone() and sleep_ms() how long
// each one lasts, and queue exactly that many samples as the time passes.  A
// tone left on while the program waits for a key is kept going until it is
// silenced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/shared/tone_output.h"

class SquareWaveOutput : public ToneOutput {
  public:
    SquareWaveOutput() = default;
    SquareWaveOutput(const SquareWaveOutput&) = delete;
    SquareWaveOutput& operator=(const SquareWaveOutput&) = delete;
    ~SquareWaveOutput() override { close(); }

    // Starts SDL's audio and opens the default device; false and the reason
    // when no device opens.  With quiet_library, whatever the audio libraries
    // print on stderr while trying is hidden (the terminal host's screen).
    bool open(std::string& why, bool quiet_library = false);
    void close() override;
    bool is_open() const { return device_ != 0; }
    int rate() const { return rate_; }

    void tone(int hz) override;
    void elapse(int ms) override;
    void keep_going() override;

    // The samples of ms milliseconds of a square wave of hz (0: silence),
    // continuing the phase; the carry keeps the total exact over many calls.
    static void square_wave(std::vector<int16_t>& out, int hz, int rate, int ms, double& phase, int& carry);

  private:
    void queue(int ms);
    uint32_t device_ = 0;
    int rate_ = 44100;
    int hz_ = 0;
    double phase_ = 0.0;
    int carry_ = 0;            // thousandths of a sample not yet queued
    bool open_ended_ = false;  // samples beyond the known length are queued
    bool subsystem_ = false;
    std::vector<int16_t> buffer_;
};
