// Snapshots of the headless host: every screen waited on, as text and
// attributes or as a PNG picture, each file written whole.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "hosts/headless/headless.h"
#include "hosts/shared/host_texts.h"
#include "platform/crt.h"
#include "services/outfile.h"
#include "services/png.h"

// Turns the machine's current screen into numbered files, a PNG in graphics mode or a text and
// attribute pair otherwise. Both branches and the directory step leave their failure in one error
// string, which is examined only at the end, so no failure handled here stops the run.
void HeadlessHost::snapshot(const Machine& m) {
    if (snapshot_dir_.empty()) return;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", snapshots_);
    // Counted before anything is written, so a failed snapshot still uses up its number: after 000
    // fails, the next is 001.
    ++snapshots_;
    std::filesystem::path base = std::filesystem::path(snapshot_dir_) / number;
    std::string error;
    std::error_code ec;
    std::filesystem::create_directories(snapshot_dir_, ec);
    if (ec) {
        error = host_text::cannot_create(snapshot_dir_, ec.message());
    } else if (m.g.active) {
        try {
            write_graphics_screen_png(base.string() + ".png", error);
        } catch (const std::exception& e) {
            error = e.what();
        }
    } else {
        for (const auto& [ext, body] :
             {std::pair{".txt", text_screen_utf8(m)}, std::pair{".attr", text_screen_attrs(m)}}) {
            // Stops at the first failure: without its .txt, no .attr is attempted.
            if (!write_file_atomically(base.string() + ext, body, error)) break;
        }
    }
    if (!error.empty()) snapshot_failed_ = true;
    if (!error.empty() && !snapshot_error_reported_) {
        snapshot_error_reported_ = true;
        std::fprintf(stderr, "%s\n", host_text::snapshot_failed(error).c_str());
    }
}
