#include "batch/sweep.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "batch/batchio.h"
#include "batch/startup.h"
#include "batch/task_run.h"
#include "core/region.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "program/driver/driver.h"
#include "program/driver/result.h"
#include "program/graphics_screen/gstart.h"
#include "services/pictures.h"

namespace {

std::string bytes_of(const std::vector<uint8_t>& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// An indexed picture as bytes, to hand from the drawing thread to a worker,
// appended to into: width, height, the palette's size, the palette, the pixels.
void pack_image(const IndexedImage& img, std::string& into) {
    const std::uint32_t head[3] = {static_cast<std::uint32_t>(img.width),
                                   static_cast<std::uint32_t>(img.height),
                                   static_cast<std::uint32_t>(img.palette.size())};
    into.append(reinterpret_cast<const char*>(head), sizeof head);
    into.append(reinterpret_cast<const char*>(img.palette.data()),
                img.palette.size() * sizeof(std::uint32_t));
    into.append(reinterpret_cast<const char*>(img.pixels.data()), img.pixels.size());
}

// The picture packed at bytes[at], and at moved past it.
IndexedImage unpack_image(const std::string& bytes, std::size_t& at) {
    IndexedImage img;
    std::uint32_t head[3] = {0, 0, 0};
    std::memcpy(head, bytes.data() + at, sizeof head);
    at += sizeof head;
    img.width = static_cast<int>(head[0]);
    img.height = static_cast<int>(head[1]);
    img.palette.resize(head[2]);
    std::memcpy(img.palette.data(), bytes.data() + at, head[2] * sizeof(std::uint32_t));
    at += head[2] * sizeof(std::uint32_t);
    const std::size_t size = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
    img.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
    return img;
}

// Two outputs of one value in one piece: the PNG, then the GIF frame.
std::string two_pieces(const std::string& first, const std::string& second) {
    const std::uint64_t size = first.size();
    std::string r(reinterpret_cast<const char*>(&size), sizeof size);
    r.reserve(sizeof size + first.size() + second.size());
    r += first;
    r += second;
    return r;
}

void split_pieces(const std::string& piece, std::string& first, std::string& second) {
    std::uint64_t size = 0;
    std::memcpy(&size, piece.data(), sizeof size);
    first.assign(piece, sizeof size, static_cast<std::size_t>(size));
    second.assign(piece, sizeof size + static_cast<std::size_t>(size), std::string::npos);
}

void write_whole(OutputSet& set, const std::string& path, const std::string& bytes) {
    OutputStream out(set, open_output(set, path));
    out.put(bytes);
    out.close();
}

}  // namespace

IndexedImage result_screen_picture(Real80 p) {
    show_result_screen(p);
    IndexedImage img = graphics_screen_image();
    leave_graphics();
    return img;
}

std::string numbered_name(const std::string& path, int k, int n) {
    int width = 3;
    for (int m = 1000; m <= n; m *= 10) ++width;
    char num[16];
    std::snprintf(num, sizeof num, "-%0*d", width, k);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + num;
    return path.substr(0, dot) + num + path.substr(dot);
}

bool check_plot_options(const CommandLine& cl, std::string& error) {
    if (cl.png.empty() && cl.print_to.empty() && cl.gif.empty()) {
        error = tr("--plot wymaga --png PLIK, --gif PLIK lub --print-to PLIK");
        return false;
    }
    if (!cl.print_to.empty() && !cl.gif.empty()) {
        error = tr("--print-to przyjmuje jedno P i nie laczy sie z --gif");
        return false;
    }
    return true;
}

namespace {

// The message when the graphics screen cannot start (a msgid).
constexpr const char* no_screen_message = "nie mozna uruchomic ekranu graficznego, wiec nie ma obrazu";

// The pictures of the values (PNGs and GIF frames) as the PNG path did on
// several threads: each screen drawn and copied here, in order, a bounded
// window of values ahead of the one written; its picture scaled and encoded
// on a worker; the files and the frames written here, in order.  A GIF
// frame is the rectangle that changed from the frame before, so the copy of
// the screen before goes to the worker with it; the bytes are those of one
// thread.
int run_pictures(TaskRun& run, GifWriter* gif, OutputStream* gif_out, int jobs) {
    const CommandLine& cl = run.cl;
    const std::size_t n = run.ps.values.size();
    bool no_screen = false;
    IndexedImage before;  // the screen of the value before (GIF)
    std::string head;     // the GIF's head, made with the first screen
    for_each_value(
        n, jobs,
        [&](std::size_t k) {
            if (no_screen) return std::string();
            show_result_screen(run.ps.values[k]);
            if (!machine().g.active) {
                no_screen = true;
                return std::string();
            }
            IndexedImage img = graphics_screen_image();
            if (n > 1) leave_graphics();
            std::string prepared;
            prepared.reserve(2 * (64 + img.pixels.size()));
            pack_image(img, prepared);
            if (!gif) return prepared;
            if (k == 0) {
                std::string error;
                if (!gif->head(cl.scale ? four_by_three(img, cl.scale) : img, head, error))
                    throw OutputFailure{error};
            } else {
                pack_image(before, prepared);
            }
            before = std::move(img);
            return prepared;
        },
        [&](std::size_t, std::string& prepared) {
            if (prepared.empty()) return std::string();
            std::size_t at = 0;
            IndexedImage img = unpack_image(prepared, at);
            if (cl.scale) img = four_by_three(img, cl.scale);
            std::string png, frame, error;
            try {
                if (!cl.png.empty()) png = bytes_of(encode_png(img));
            } catch (const std::runtime_error& e) {
                throw OutputFailure{cl.png + ": " + e.what()};
            }
            if (gif) {
                IndexedImage last;
                if (at < prepared.size()) {
                    last = unpack_image(prepared, at);
                    if (cl.scale) last = four_by_three(last, cl.scale);
                }
                if (!gif->frame(img, last.pixels.empty() ? nullptr : &last, frame, error))
                    throw OutputFailure{error};
            }
            return two_pieces(png, frame);
        },
        [&](std::size_t k, std::string& piece) {
            if (no_screen || piece.empty()) return;
            std::string png, frame;
            split_pieces(piece, png, frame);
            if (!cl.png.empty())
                write_whole(run.outputs,
                            run.ps.single
                                ? cl.png
                                : numbered_name(cl.png, static_cast<int>(k) + 1, static_cast<int>(n)),
                            png);
            if (gif) {
                if (k == 0) gif_out->put(head);
                gif_out->put(frame);
            }
        });
    if (no_screen) return task_failure(tr(no_screen_message), ExitStatus::graphics);
    if (gif) {
        gif_out->put(gif->tail());
        gif_out->close();
    }
    return exit_code(ExitStatus::ok);
}

}  // namespace

int run_plot_task(TaskRun& run) {
    const CommandLine& cl = run.cl;
    const std::size_t n = run.ps.values.size();
    if (!cl.print_to.empty() && n > 1)
        return task_failure(tr("--print-to przyjmuje jedno P i nie laczy sie z --gif"), ExitStatus::usage);
    if (cl.png == "-" && n > 1)
        return task_failure(tr("--png - przyjmuje jedno P; kilka obrazow trafia do plikow"),
                            ExitStatus::usage);
    if (!cl.gif.empty() && n > static_cast<std::size_t>(max_gif_frames))
        return task_failure(tr("--gif przyjmuje najwyzej %s wartosci P", {std::to_string(max_gif_frames)}),
                            ExitStatus::usage);

    start_modules(cl, cl.adapter == Adapter::herc ? 7 : 3);
    set_result_colours();
    std::unique_ptr<GifWriter> gif;
    std::unique_ptr<OutputStream> gif_out;  // the frames go out as they are made
    std::string error;
    if (!cl.gif.empty()) {
        gif = open_gif_writer(cl.delay_ms, error);
        if (!gif) return task_failure(error, ExitStatus::usage);
        gif_out = std::make_unique<OutputStream>(run.outputs, open_output(run.outputs, cl.gif));
    }
    // A GIF, or pictures on several threads, go through the window of
    // values; one picture (with its printout) is made straight from the screen.
    const int jobs = task_jobs(cl, n, 8);
    if (gif || jobs > 1) return run_pictures(run, gif.get(), gif_out.get(), jobs);
    bool no_screen = false;
    for_each_value(
        n,
        [&](std::size_t k) {
            // The PNG of value k, made while its screen is up; the printout
            // is taken from the same screen.
            show_result_screen(run.ps.values[k]);
            std::string png;
            IndexedImage img;
            if (!machine().g.active) {
                no_screen = true;
                return png;
            }
            if (cl.scale) img = four_by_three(graphics_screen_image(), cl.scale);
            try {
                if (!cl.png.empty())
                    png = cl.scale ? bytes_of(encode_png(img)) : bytes_of(encode_graphics_screen());
            } catch (const std::runtime_error& e) {
                throw OutputFailure{cl.png + ": " + e.what()};
            }
            if (!cl.print_to.empty()) {
                auto capture = std::make_shared<CapturePrinter>();
                machine().printer = capture;
                print_result_screen();
                machine().printer.reset();
                write_whole(run.outputs, cl.print_to, bytes_of(capture->bytes));
            }
            if (n > 1) leave_graphics();
            return png;
        },
        [&](std::size_t k, std::string& png) {
            if (!no_screen && !cl.png.empty())
                write_whole(run.outputs,
                            run.ps.single
                                ? cl.png
                                : numbered_name(cl.png, static_cast<int>(k) + 1, static_cast<int>(n)),
                            png);
        });
    if (no_screen) return task_failure(tr(no_screen_message), ExitStatus::graphics);
    // The screen stays as it is: the process ends with the task (clearing
    // and closing it would cost a tenth of the drawing).
    return exit_code(ExitStatus::ok);
}
