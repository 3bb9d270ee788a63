/*
 * Turns the option texts of --figure into a FigureOptions and writes one scene in up to three
 * picture formats. check_figure_options looks only at which options are present together, while
 * the values themselves are parsed when run_figure_task runs. A bad value ends the task with the
 * usage status; a failed rendering or write leaves as OutputFailure. The scene is built once and
 * shared by the formats asked for.
 */
#include "batch/figure.h"

#include <cmath>
#include <cstdlib>

#include "batch/batchio.h"
#include "batch/prange.h"
#include "batch/steps.h"
#include "batch/task_run.h"
#include "core/obravik_core.h"
#include "platform/messages.h"
#include "services/outfile.h"
#include "services/pictures.h"

namespace {

// "A:B" with A < B, both finite.
bool parse_limits(const std::string& text, const std::string& option, double& lo, double& hi,
                  std::string& error) {
    // Splits at the first colon, so "-3:1" gives lo = -3 and hi = 1, while "1:2:3" fails because
    // "2:3" is not read to its end. On failure lo and hi may already be overwritten.
    const std::size_t colon = text.find(':');
    bool ok = colon != std::string::npos;
    if (ok) {
        const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
        char* end = nullptr;
        lo = std::strtod(a.c_str(), &end);
        // strtod stops at the first character it cannot use, so *end == 0 means the whole text was
        // read. Empty text would pass that test too and needs its own.
        ok = !a.empty() && *end == 0;
        hi = std::strtod(b.c_str(), &end);
        ok = ok && !b.empty() && *end == 0 && std::isfinite(lo) && std::isfinite(hi) && lo < hi;
    }
    if (!ok)
        error = tr("zla wartosc %s \"%s\": napisz OD:DO, gdzie OD < DO, np. -3:1", {option, shown(text)});
    return ok;
}

}  // namespace

bool parse_figure_options(const CommandLine& cl, FigureOptions& o, std::string& error) {
    o = FigureOptions{};
    for (const std::string& word : cl.marks) {
        // Each word may be a list of eigenvalues a,b,c.
        std::size_t start = 0;
        // "-1,-2" gives two marks. The last piece runs to the end of the word, and an empty piece,
        // as between two commas, is judged by parse_eigenvalue like any other.
        for (;;) {
            const std::size_t comma = word.find(',', start);
            const std::string one =
                word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            Eigenvalue e;
            if (!parse_eigenvalue(one, e, error)) {
                error = tr("--mark: %s", {error});
                return false;
            }
            o.marks.push_back(e);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (o.marks.size() > 10000) {
        error = tr("--mark przyjmuje najwyzej 10000 wartosci wlasnych");
        return false;
    }
    if (!cl.mark_h.empty()) {
        char* end = nullptr;
        o.h = std::strtold(cl.mark_h.c_str(), &end);
        // Writing !(h > 0) rather than h <= 0 also refuses NaN, which compares false both ways;
        // isfinite then refuses "inf".
        if (*end != 0 || !(o.h > 0) || !std::isfinite(o.h)) {
            error = tr("zla wartosc --h \"%s\": krok to liczba h > 0, np. 0.1", {shown(cl.mark_h)});
            return false;
        }
    }
    if (!cl.xlim.empty() && !parse_limits(cl.xlim, "--xlim", o.x_min, o.x_max, error)) return false;
    if (!cl.ylim.empty() && !parse_limits(cl.ylim, "--ylim", o.y_min, o.y_max, error)) return false;
    // Each axis is flagged on its own, so --xlim without --ylim leaves y_min and y_max at their
    // defaults.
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
                error = tr("zla wartosc --reference \"%s\": krzywe to euler i second-order", {shown(name)});
                return false;
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return true;
}

bool check_figure_options(const CommandLine& cl, std::string& error) {
    if (cl.svg.empty() && cl.pdf.empty() && cl.png.empty()) {
        error = tr("--figure wymaga --svg PLIK, --pdf PLIK lub --png PLIK");
        return false;
    }
    if (cl.marks.empty() != cl.mark_h.empty()) {
        error = tr("--mark LAMBDA... i --h H podaje sie razem (znaczniki to z = h lambda)");
        return false;
    }
    return true;
}

int run_figure_task(TaskRun& run) {
    const CommandLine& cl = run.cl;
    std::string error;
    if (run.ps.values.size() > 64)
        return task_failure(tr("--figure przyjmuje najwyzej 64 wartosci P"), ExitStatus::usage);
    FigureOptions options;
    if (!parse_figure_options(cl, options, error)) return task_failure(error, ExitStatus::usage);
    // Asked before the scene is computed, so a renderer that is not ready ends the task before any
    // output is opened.
    if (!figure_renderer_ready(error)) return task_failure(error, ExitStatus::usage);
    const FigureScene scene = figure_scene(run.ps.values, options);
    const std::pair<const std::string*, FigureFormat> formats[] = {
        {&cl.svg, FigureFormat::svg}, {&cl.pdf, FigureFormat::pdf}, {&cl.png, FigureFormat::png}};
    for (const auto& [path, format] : formats) {
        if (path->empty()) continue;
        std::string bytes;
        // Each picture is rendered completely in memory before its output is opened, so a failed
        // rendering opens nothing for that format.
        if (!render_figure(scene, format, cl.dpi, bytes, error)) throw OutputFailure{error};
        OutputStream out(run.outputs, open_output(run.outputs, *path));
        out.put(bytes);
        out.close();
    }
    return exit_code(ExitStatus::ok);
}
