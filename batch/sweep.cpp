#include "batch/sweep.h"

#include <cstdio>

#include "batch/batchio.h"
#include "program/driver/driver.h"
#include "batch/prange.h"
#include "core/region.h"
#include "program/driver/result.h"
#include "batch/startup.h"
#include "program/graphics_screen/gstart.h"
#include "services/outfile.h"
#include "services/pictures.h"
#include "program/text_windows/exitproc.h"

IndexedImage result_screen_picture(Real80 p) {
    show_result_screen(p);
    IndexedImage img = graphics_screen_image();
    leave_graphics();
    return img;
}

bool write_picture_png(const std::string& path, const IndexedImage& img, std::string& error) {
    if (img.pixels.empty()) {
        error = "the graphics screen could not start, so there is no picture";
        return false;
    }
    std::vector<uint8_t> png;
    try {
        png = encode_png(img);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return write_task_output(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                             error);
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

int run_plot_sweep(const CommandLine& cl) {
    PValues ps;
    std::string error;
    if (!parse_p_values(cl.p_text, ps, error)) return task_failure(error, 2);
    if (cl.png.empty() && cl.gif.empty())
        return task_failure("--plot needs --png FILE, --gif FILE or --print-to FILE", 2);
    if (!cl.print_to.empty()) return task_failure("--print-to takes one P and goes without --gif", 2);
    if (!cl.png.empty() && cl.png == "-" && ps.values.size() > 1)
        return task_failure("--png - takes one P; several pictures go to files", 2);
    if (!cl.gif.empty() && ps.values.size() > static_cast<std::size_t>(max_gif_frames))
        return task_failure("--gif takes at most " + std::to_string(max_gif_frames) + " values of P", 2);

    for (const std::string& out : {cl.gif, cl.png})
        if (!out.empty() && out != "-" && !output_path_acceptable(out, error)) return task_failure(error, 5);

    start_modules(cl, cl.adapter == Adapter::herc ? 7 : 3);
    set_result_colours();
    std::unique_ptr<GifWriter> gif;
    if (!cl.gif.empty()) {
        gif = open_gif_writer(cl.delay_ms, error);
        if (!gif) return task_failure(error, 2);
    }
    // Every picture is made before the first file is written, so that a bad
    // value of the range leaves no half set of files.
    std::vector<std::vector<uint8_t>> pngs;
    const int n = static_cast<int>(ps.values.size());
    for (int k = 0; k < n; ++k) {
        const IndexedImage img = result_screen_picture(ps.values[static_cast<std::size_t>(k)]);
        if (img.pixels.empty())
            return task_failure("the graphics screen could not start, so there is no picture", 2);
        if (gif && !gif->add_frame(img, error)) return task_failure(error, 5);
        if (!cl.png.empty()) pngs.push_back(encode_png(img));
    }
    if (gif) {
        std::string bytes;
        if (!gif->finish(bytes, error) || !write_task_output(cl.gif, bytes, error))
            return task_failure(error, 5);
    }
    for (int k = 0; k < static_cast<int>(pngs.size()); ++k) {
        const auto& png = pngs[static_cast<std::size_t>(k)];
        const std::string name = ps.single ? cl.png : numbered_name(cl.png, k + 1, n);
        if (!write_task_output(name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                               error))
            return task_failure(error, 5);
    }
    return 0;
}
