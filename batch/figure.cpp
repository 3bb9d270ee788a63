#include "batch/figure.h"

#include <cmath>
#include <cstdlib>

#include "batch/batchio.h"
#include "batch/steps.h"
#include "batch/prange.h"
#include "core/obravik_core.h"
#include "services/outfile.h"
#include "services/pictures.h"

namespace {

// "A:B" with A < B, both finite.
bool parse_limits(const std::string& text, const std::string& option, double& lo, double& hi, std::string& error) {
    const std::size_t colon = text.find(':');
    bool ok = colon != std::string::npos;
    if (ok) {
        const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
        char* end = nullptr;
        lo = std::strtod(a.c_str(), &end);
        ok = !a.empty() && *end == 0;
        hi = std::strtod(b.c_str(), &end);
        ok = ok && !b.empty() && *end == 0 && std::isfinite(lo) && std::isfinite(hi) && lo < hi;
    }
    if (!ok) error = "bad " + option + " \"" + text + "\": write FROM:TO with FROM < TO, such as -3:1";
    return ok;
}

}  // namespace

bool parse_figure_options(const CommandLine& cl, FigureOptions& o, std::string& error) {
    o = FigureOptions{};
    for (const std::string& word : cl.marks) {
        // Each word may be a list of eigenvalues a,b,c.
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = word.find(',', start);
            const std::string one = word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            Eigenvalue e;
            if (!parse_eigenvalue(one, e, error)) {
                error = "--mark: " + error;
                return false;
            }
            o.marks.push_back(e);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (o.marks.size() > 10000) {
        error = "--mark takes at most 10000 eigenvalues";
        return false;
    }
    if (!cl.mark_h.empty()) {
        char* end = nullptr;
        o.h = std::strtold(cl.mark_h.c_str(), &end);
        if (*end != 0 || !(o.h > 0) || !std::isfinite(o.h)) {
            error = "bad --h \"" + cl.mark_h + "\": the step size is a number h > 0, such as 0.1";
            return false;
        }
    }
    if (!cl.xlim.empty() && !parse_limits(cl.xlim, "--xlim", o.x_min, o.x_max, error)) return false;
    if (!cl.ylim.empty() && !parse_limits(cl.ylim, "--ylim", o.y_min, o.y_max, error)) return false;
    o.x_window = !cl.xlim.empty();
    o.y_window = !cl.ylim.empty();
    if (!cl.reference.empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = cl.reference.find(',', start);
            const std::string name =
                cl.reference.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (name == "euler")
                o.euler = true;
            else if (name == "second-order")
                o.second_order = true;
            else {
                error = "bad --reference \"" + name + "\": the curves are euler and second-order";
                return false;
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return true;
}

int run_figure_task(const CommandLine& cl) {
    PValues ps;
    std::string error;
    if (!parse_p_values(cl.p_text, ps, error)) return task_failure(error, 2);
    if (ps.values.size() > 64) return task_failure("--figure takes at most 64 values of P", 2);
    for (const std::string& out : {cl.svg, cl.pdf, cl.png})
        if (!out.empty() && out != "-" && !output_path_acceptable(out, error)) return task_failure(error, 5);
    FigureOptions options;
    if (!parse_figure_options(cl, options, error)) return task_failure(error, 2);
    if (!figure_renderer_ready(error)) return task_failure(error, 2);
    FigureScene scene;
    try {
        fp_clear();
        scene = figure_scene(ps.values, options);
    } catch (const RunError& e) {
        return task_failure(run_error_message(e.code, cl.p_text), 4);
    }
    // Every picture is made before the first is written.
    struct Output {
        const std::string* path;
        FigureFormat format;
        std::string bytes;
    };
    std::vector<Output> outputs;
    if (!cl.svg.empty()) outputs.push_back({&cl.svg, FigureFormat::svg, {}});
    if (!cl.pdf.empty()) outputs.push_back({&cl.pdf, FigureFormat::pdf, {}});
    if (!cl.png.empty()) outputs.push_back({&cl.png, FigureFormat::png, {}});
    for (Output& o : outputs)
        if (!render_figure(scene, o.format, cl.dpi, o.bytes, error)) return task_failure(error, 5);
    for (const Output& o : outputs)
        if (!write_task_output(*o.path, o.bytes, error)) return task_failure(error, 5);
    return 0;
}
