#include "batch/figure.h"

#include "batch/batchio.h"
#include "batch/prange.h"
#include "core/obravik_core.h"
#include "services/outfile.h"
#include "services/pictures.h"

int run_figure_task(const CommandLine& cl) {
    PValues ps;
    std::string error;
    if (!parse_p_values(cl.p_text, ps, error)) return task_failure(error, 2);
    if (ps.values.size() > 64) return task_failure("--figure takes at most 64 values of P", 2);
    for (const std::string& out : {cl.svg, cl.pdf, cl.png})
        if (!out.empty() && out != "-" && !output_path_acceptable(out, error)) return task_failure(error, 5);
    if (!figure_renderer_ready(error)) return task_failure(error, 2);
    FigureScene scene;
    try {
        fp_clear();
        scene = figure_scene(ps.values);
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
