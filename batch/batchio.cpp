#include "batch/batchio.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "services/outfile.h"

bool write_task_output(const std::string& path, std::string_view bytes, std::string& error) {
    if (path != "-") return write_file_atomically(path, bytes, error);
    std::cout.flush();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("cannot write the standard output: ") + std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int task_failure(const std::string& message, int status) {
    std::cerr << "obravik: " << message << "\n";
    return status;
}

std::string run_error_message(int code, const std::string& p_text) {
    const char* what = "run-time error";
    switch (code) {
        case 200:
            what = "division by zero";
            break;
        case 201:
            what = "range check error";
            break;
        case 202:
            what = "stack overflow";
            break;
        case 203:
            what = "out of memory";
            break;
        case 205:
            what = "floating-point overflow";
            break;
        case 207:
            what = "invalid floating-point operation";
            break;
        case 215:
            what = "arithmetic overflow";
            break;
        default:
            break;
    }
    return "run-time error " + std::to_string(code) + " (" + what + ") for P = " + p_text;
}
