#include "batch/sweep.h"

#include <cstdio>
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
                if (!cl.png.empty()) png = cl.scale ? bytes_of(encode_png(img)) : bytes_of(encode_graphics_screen());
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
                            run.ps.single ? cl.png : numbered_name(cl.png, static_cast<int>(k) + 1, static_cast<int>(n)),
                            png);
        });
    if (no_screen)
        return task_failure("the graphics screen could not start, so there is no picture", ExitStatus::graphics);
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
