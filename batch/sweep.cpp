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
#include "platform/printer.h"
#include "program/driver/driver.h"
#include "program/driver/result.h"
#include "program/graphics_screen/gstart.h"
#include "services/pictures.h"

namespace {

std::string bytes_of(const std::vector<uint8_t>& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// An indexed picture as bytes, to hand from the drawing thread to a worker:
// width, height, the palette's size, the palette, the pixels.
std::string pack_image(const IndexedImage& img) {
    std::string r;
    const std::uint32_t head[3] = {static_cast<std::uint32_t>(img.width),
                                   static_cast<std::uint32_t>(img.height),
                                   static_cast<std::uint32_t>(img.palette.size())};
    r.append(reinterpret_cast<const char*>(head), sizeof head);
    r.append(reinterpret_cast<const char*>(img.palette.data()), img.palette.size() * sizeof(std::uint32_t));
    r.append(reinterpret_cast<const char*>(img.pixels.data()), img.pixels.size());
    return r;
}

IndexedImage unpack_image(const std::string& bytes) {
    IndexedImage img;
    std::uint32_t head[3] = {0, 0, 0};
    std::memcpy(head, bytes.data(), sizeof head);
    img.width = static_cast<int>(head[0]);
    img.height = static_cast<int>(head[1]);
    img.palette.resize(head[2]);
    std::memcpy(img.palette.data(), bytes.data() + sizeof head, head[2] * sizeof(std::uint32_t));
    const std::size_t at = sizeof head + head[2] * sizeof(std::uint32_t);
    img.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return img;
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
        error = "--plot needs --png FILE, --gif FILE or --print-to FILE";
        return false;
    }
    if (!cl.print_to.empty() && !cl.gif.empty()) {
        error = "--print-to takes one P and goes without --gif";
        return false;
    }
    return true;
}

int run_plot_task(TaskRun& run) {
    const CommandLine& cl = run.cl;
    const std::size_t n = run.ps.values.size();
    if (!cl.print_to.empty() && n > 1)
        return task_failure("--print-to takes one P and goes without --gif", ExitStatus::usage);
    if (cl.png == "-" && n > 1)
        return task_failure("--png - takes one P; several pictures go to files", ExitStatus::usage);
    if (!cl.gif.empty() && n > static_cast<std::size_t>(max_gif_frames))
        return task_failure("--gif takes at most " + std::to_string(max_gif_frames) + " values of P",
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
    bool no_screen = false;
    const int jobs = gif ? 1 : task_jobs(cl, n, 8);
    if (jobs > 1 && !cl.png.empty()) {
        // Several PNGs on several threads: each screen drawn and copied here,
        // in order, its PNG encoded on a worker, the files written here.
        for_each_value(
            n, jobs,
            [&](std::size_t k) {
                show_result_screen(run.ps.values[k]);
                if (!machine().g.active) {
                    no_screen = true;
                    return std::string();
                }
                std::string packed = pack_image(graphics_screen_image());
                leave_graphics();
                return packed;
            },
            [&](std::size_t, std::string& packed) {
                if (packed.empty()) return std::string();
                IndexedImage img = unpack_image(packed);
                if (cl.scale) img = four_by_three(img, cl.scale);
                try {
                    return bytes_of(encode_png(img));
                } catch (const std::runtime_error& e) {
                    throw OutputFailure{cl.png + ": " + e.what()};
                }
            },
            [&](std::size_t k, std::string& png) {
                if (!no_screen)
                    write_whole(run.outputs,
                                numbered_name(cl.png, static_cast<int>(k) + 1, static_cast<int>(n)), png);
            });
        if (no_screen)
            return task_failure("the graphics screen could not start, so there is no picture",
                                ExitStatus::graphics);
        return exit_code(ExitStatus::ok);
    }
    for_each_value(
        n,
        [&](std::size_t k) {
            // The PNG of value k, made while its screen is up; a GIF frame
            // and the printout are taken from the same screen.
            show_result_screen(run.ps.values[k]);
            std::string png;
            IndexedImage img;
            if (!machine().g.active) {
                no_screen = true;
                return png;
            }
            if (gif || cl.scale) {
                img = graphics_screen_image();
                if (cl.scale) img = four_by_three(img, cl.scale);
            }
            try {
                if (!cl.png.empty())
                    png = cl.scale ? bytes_of(encode_png(img)) : bytes_of(encode_graphics_screen());
            } catch (const std::runtime_error& e) {
                throw OutputFailure{cl.png + ": " + e.what()};
            }
            if (gif) {
                if (!gif->add_frame(img, error)) throw OutputFailure{error};
                std::string bytes;
                gif->take_bytes(bytes);
                gif_out->put(bytes);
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
    if (no_screen)
        return task_failure("the graphics screen could not start, so there is no picture",
                            ExitStatus::graphics);
    if (gif) {
        std::string bytes;
        if (!gif->finish(bytes, error)) throw OutputFailure{error};
        gif_out->put(bytes);
        gif_out->close();
    }
    // The screen stays as it is: the process ends with the task (clearing
    // and closing it would cost a tenth of the drawing).
    return exit_code(ExitStatus::ok);
}
