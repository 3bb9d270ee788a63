// A loudspeaker a host can be given: square-wave tones of exact lengths.
// The hosts know from tone() and sleep_ms() how long each tone lasts and
// tell the output as the time passes.
#pragma once

struct ToneOutput {
    virtual void tone(int hz) = 0;    // from now on; 0 silences
    virtual void elapse(int ms) = 0;  // the current tone (or the silence) lasts ms more
    virtual void keep_going() = 0;    // a tone left on while nothing elapses: keep it sounding
    virtual void close() = 0;         // give the device back (idempotent)
    virtual ~ToneOutput() = default;
};
