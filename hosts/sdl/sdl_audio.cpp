#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int16_t amplitude = 6000;
constexpr int keep_ahead_ms = 80;  // an open-ended tone keeps this much queued
}  // namespace

void SquareWaveOutput::square_wave(std::vector<int16_t>& out, int hz, int rate, int ms, double& phase,
                                   int& carry) {
    out.clear();
    if (ms <= 0 || rate <= 0) return;
    long long thousandths = static_cast<long long>(ms) * rate + carry;
    long long n = thousandths / 1000;
    carry = static_cast<int>(thousandths % 1000);
    out.resize(static_cast<std::size_t>(n), 0);
    // Tones beyond what the device can carry (above half the sample rate) are silent.
    if (hz <= 0 || hz * 2 >= rate) return;
    const double step = static_cast<double>(hz) / rate;
    for (auto& s : out) {
        s = phase < 0.5 ? amplitude : static_cast<int16_t>(-amplitude);
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
}

bool SquareWaveOutput::open(std::string& why, bool quiet_library) {
    if (device_) return true;
    int saved_stderr = -1;
    if (quiet_library) {
        saved_stderr = dup(2);
        int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 2);
            ::close(null_fd);
        }
    }
    bool ok = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else {
        subsystem_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = nullptr;  // samples are queued
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem_ = false;
        } else {
            rate_ = have.freq;
            SDL_PauseAudioDevice(device_, 0);
            ok = true;
        }
    }
    if (saved_stderr >= 0) {
        dup2(saved_stderr, 2);
        ::close(saved_stderr);
    }
    return ok;
}

void SquareWaveOutput::close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SquareWaveOutput::queue(int ms) {
    square_wave(buffer_, hz_, rate_, ms, phase_, carry_);
    if (!buffer_.empty())
        SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(int16_t)));
}

void SquareWaveOutput::tone(int hz) {
    if (!device_) return;
    if (hz == hz_) return;
    // What an open-ended tone queued beyond now is dropped, so the change is heard now.
    if (open_ended_) {
        SDL_ClearQueuedAudio(device_);
        open_ended_ = false;
    }
    hz_ = hz;
}

void SquareWaveOutput::elapse(int ms) {
    if (!device_ || ms <= 0) return;
    if (open_ended_) {
        // The queue already runs ahead of time; make it exact from here.
        SDL_ClearQueuedAudio(device_);
        open_ended_ = false;
    }
    // Silence is queued only between queued tones, so their spacing stays exact;
    // after the last tone the device simply runs dry.
    if (hz_ == 0 && SDL_GetQueuedAudioSize(device_) == 0) {
        carry_ = 0;
        return;
    }
    queue(ms);
}

void SquareWaveOutput::keep_going() {
    if (!device_ || hz_ == 0) return;
    Uint32 queued_ms = SDL_GetQueuedAudioSize(device_) / sizeof(int16_t) * 1000 / static_cast<Uint32>(rate_);
    if (queued_ms < keep_ahead_ms / 2) {
        queue(keep_ahead_ms);
        open_ended_ = true;
    }
}
