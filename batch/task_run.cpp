#include "batch/task_run.h"

#include "batch/batchio.h"
#include "batch/digits.h"

void for_each_value(std::size_t count, const std::function<std::string(std::size_t k)>& make,
                    const std::function<void(std::size_t k, std::string& piece)>& take) {
    for (std::size_t k = 0; k < count; ++k) {
        std::string piece = make(k);
        take(k, piece);
    }
}

int stream_text(TaskRun& run, const std::string& path, std::string_view head,
                const std::function<std::string(std::size_t k)>& piece, std::string_view sep, std::string_view tail) {
    OutputStream out(run.outputs, open_output(run.outputs, path));
    const int digits = run.cl.digits;
    out.put(digits ? shorten_numbers(head, digits) : std::string(head));
    for_each_value(
        run.ps.values.size(), [&](std::size_t k) { return digits ? shorten_numbers(piece(k), digits) : piece(k); },
        [&](std::size_t k, std::string& text) {
            if (k > 0) out.put(sep);
            out.put(text);
        });
    out.put(tail);
    out.close();
    return exit_code(ExitStatus::ok);
}
