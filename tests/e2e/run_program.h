// Runs the obravik binary as a separate process, as a user would.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct RunResult {
    int status = -1;
    std::string out, err;
};

// Copies the program's executables into dir: obravik and, where obravik is
// the batch front end, the full executable it hands other runs to.  The path
// of the copy of obravik.
inline std::filesystem::path copy_program(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path built(OBRAVIK_BINARY);
    fs::copy_file(built, dir / "obravik");
    if (fs::exists(built.parent_path() / "obravik-full"))
        fs::copy_file(built.parent_path() / "obravik-full", dir / "obravik-full");
    return dir / "obravik";
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A PNG file as 8-bit RGB; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

inline Picture read_png(const std::filesystem::path& p) {
    Picture pic;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, p.c_str())) return pic;
    img.format = PNG_FORMAT_RGB;
    pic.width = static_cast<int>(img.width);
    pic.height = static_cast<int>(img.height);
    pic.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pic.rgb.data(), 0, nullptr)) pic = Picture{};
    return pic;
}

// A fresh directory under the build's test-tmp area.
inline std::filesystem::path fresh_dir(const std::string& name) {
    std::filesystem::path d = std::filesystem::path(OBRAVIK_TEST_TMP) / name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

// Runs `binary` in `cwd` with the arguments; env_extra holds NAME=value settings.
inline RunResult run_binary(const std::string& binary, const std::vector<std::string>& args,
                            const std::filesystem::path& cwd,
                            const std::vector<std::string>& env_extra = {}) {
    RunResult r;
    std::filesystem::path out = cwd / ".stdout", err = cwd / ".stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int n = open("/dev/null", O_RDONLY);
        dup2(n, 0);
        dup2(o, 1);
        dup2(e, 2);
        // No window unless the test names a display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (const auto& kv : env_extra) putenv(const_cast<char*>(kv.c_str()));
        std::vector<char*> argv;
        std::string bin = binary;
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// The arguments with --lang en first: a run whose messages a test reads in English.
inline std::vector<std::string> in_english(std::vector<std::string> args) {
    args.insert(args.begin(), {"--lang", "en"});
    return args;
}

inline RunResult run_obravik(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                             const std::vector<std::string>& env_extra = {}) {
    return run_binary(OBRAVIK_BINARY, args, cwd, env_extra);
}

// Line `row` (1-based) of a text snapshot.
inline std::string snapshot_line(const std::string& txt, int row) {
    std::istringstream in(txt);
    std::string line;
    for (int i = 0; i < row && std::getline(in, line); ++i) {
    }
    return line;
}
