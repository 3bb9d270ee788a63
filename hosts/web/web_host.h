// The web host: the emulated screen in the page's canvas, PC keys from the
// browser's key events, the loudspeaker through Web Audio, blocking waits
// through ASYNCIFY (the program's stack is put aside while the browser runs),
// the printer's pages offered as downloads.
//
// The page (hosts/web/site/page.js) keeps the queue of key events and what
// the user asks of the controls beside the screen; the host reads both
// whenever the program polls or waits.  While the keyboard's journal is
// replayed (platform/key_journal.h) the host shows, sounds and waits for
// nothing: the program runs silently to the wait it replays up to.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hosts/shared/key_player.h"
#include "hosts/shared/keyscript.h"
#include "platform/host.h"

// What the page asks of the program beside its keys: the result screen of
// a P (from the control or a link), a start with the link's options read
// again (a link that changes #mono or #keys), or the program in the page's
// new language (asked at a wait for a key, when the page's language is not
// the program's).
struct PageRequest {
    enum Kind { none, p, restart, language } kind = none;
    std::string p_text;
    std::string lang;  // of a language request
};

// Thrown out of a wait or a poll when the page asks for something the
// program's own road has no key for; the page's front end takes the
// request (WebHost::accepted_request) and goes on.
struct WebPageRequest {};

class WebHost : public Host {
  public:
    WebHost();
    void present(const Machine& m) override;
    void pump(Machine& m, bool wait) override;
    void tone(int hz) override;
    void sleep_ms(Machine& m, int ms) override;
    void flush(Machine& m) override;
    void restore() override;

    // Keys typed as the headless host types a key script; once it is used
    // up the keys come from the page alone.
    void set_script(std::vector<ScriptStep> steps) { player_.load(std::move(steps)); }
    // Called at every wait for a key, after the screen of a wait is on the canvas.
    void set_wait_hook(std::function<void()> hook) { wait_hook_ = std::move(hook); }
    // Judges a P text of the page before it ends a wait: false drops it
    // (the judge tells the page why).
    void set_request_filter(std::function<bool(const std::string&)> filter) { filter_ = std::move(filter); }
    // Takes the page's pending request, when there is one (a P only when
    // the judge accepts it).
    bool take_request(PageRequest& request);
    // The request that ended a wait (WebPageRequest).
    const PageRequest& accepted_request() const { return accepted_; }
    // Tell the page the program ended, and wait until it asks to start
    // again (true) or asks for something else (false: the request is pending).
    bool ended(int status);
    // The page's language ("pl", "en"): the language of its texts.
    static std::string page_language();

  private:
    void take_keys(Machine& m);
    void check_request();
    void draw(const Machine& m, bool always);
    int wait_timeout(const Machine& m) const;

    KeyScriptPlayer player_;
    std::function<void()> wait_hook_;
    std::function<bool(const std::string&)> filter_;
    PageRequest accepted_;
    double last_draw_ = 0;
    double last_yield_ = 0;
    bool have_shown_ = false;
    std::vector<uint8_t> shown_pixels_;
    std::vector<uint32_t> shown_palette_;
    std::vector<uint32_t> rgba_;  // the shown picture as the canvas's pixels
    int shown_w_ = 0, shown_h_ = 0;
};
