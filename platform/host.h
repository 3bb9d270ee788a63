// Where the emulated screen, keys and sound meet a real machine.
// A host shows the screen, moves real input into the keyboard buffer, plays
// a tone and keeps time; it never reaches into program modules.
//
// Control that crosses the layers.  The original program ends by halting
// from wherever it is, deep inside a module; the port keeps that shape with
// exceptions that unwind the program's frames to the one place that
// started it (run_program_on_host and the hosts' front ends):
//  - ProgramExit{code} (platform/runtime.h) is the program's own halt, and a
//    host throws it too out of pump or sleep_ms when the user closes the
//    window or the terminal goes away, so the program ends as if it had
//    halted there;
//  - a RunError is a run-time error, which goes through the termination
//    handler;
//  - ScriptExhausted (below) ends a run whose keys are used up;
//  - the page's WebPageRequest (hosts/web/web_host.h) leaves a wait when the
//    page asks for what the program has no key for (a P typed beside the
//    screen); the page's front end takes the request and starts the program
//    again, from a machine reset, on that P.
// Nothing else unwinds through the program, and none of these derives from
// std::exception: code that catches std::exception does not swallow them.
// The program's modules hold no resource that needs the unwinding (their
// state is in their state structs, reset with the machine).
#pragma once

#include "platform/machine.h"

struct Host {
    virtual void present(const Machine&) = 0;     // show what the screen holds now
    virtual void pump(Machine&, bool wait) = 0;   // queue pending input; when wait, block until a key arrives
    virtual void tone(int hz) = 0;                // 0 silences
    virtual void sleep_ms(Machine&, int ms) = 0;  // real or virtual time; input keeps arriving meanwhile
    virtual void flush(Machine&) {}               // the type-ahead buffer is being emptied
    virtual void restore() {}                     // give the real terminal/window back (idempotent)
    virtual ~Host() = default;
};

// Thrown by a host that has no more keys to give while the program waits
// for one (a key script used up, a batch task that keeps waiting).
struct ScriptExhausted {};

// The host in use.  Until one is set, a host without a screen or keys is
// used: its clock is virtual and a wait for a key ends with ScriptExhausted.
Host& host();
void set_host(Host* h);  // not owned; nullptr returns to the default

// A host without a screen on a virtual clock: a wait for a key is answered
// with Esc up to escapes times (the graphics diagnostic holds its message
// until a key), and after that ends with ScriptExhausted.  With escapes 0
// it is the host used until one is set.
class VirtualClockHost : public Host {
  public:
    explicit VirtualClockHost(int escapes = 0) : escapes_(escapes) {}
    void present(const Machine&) override {}
    void pump(Machine& m, bool wait) override;
    void tone(int) override {}
    void sleep_ms(Machine& m, int ms) override;
    int waits() const { return waits_; }

  private:
    int escapes_;
    int waits_ = 0;
};

// Sets a host for a scope and gives the one before back on every way out.
class ScopedHost {
  public:
    explicit ScopedHost(Host& h);
    ~ScopedHost();
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

  private:
    Host* before_;
};
