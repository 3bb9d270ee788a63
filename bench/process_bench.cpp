// Whole processes, as a script starts them: obravik --plot 0.6 --png and
// --version, alternated with /bin/true and with a process that only writes
// the same picture with libpng (bench/floor/png_writer.cpp).  Start-up and
// exit costs show here, which the in-process benchmarks never see.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/result_vga.h"
#include "core/region.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "program/driver/result.h"
#include "program/plot/frame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A scratch directory of this run, removed when the benchmarks end.
struct ScratchDir {
    fs::path path = fs::temp_directory_path() / ("obravik-process-bench-" + std::to_string(::getpid()));
    ScratchDir() { fs::create_directories(path); }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& work_dir() {
    static const ScratchDir dir;
    return dir.path;
}

// The result screen for P = 0.6 as the screen memory holds it, for the writer.
const std::string& screen_file() {
    static const std::string path = [] {
        start_result_vga();
        current_region = classify_region(0.6L);
        draw_result_screen(current_region);
        std::string p = (work_dir() / "screen.raw").string();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(machine().g.fb.data(), 1, machine().g.fb.size(), f);
        std::fclose(f);
        closegraph();
        return p;
    }();
    return path;
}

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs the command to its end, its output thrown away; the time it took in ms
// (negative when it could not run or failed).
double run(const std::vector<std::string>& command) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    std::vector<std::string> copy = command;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    double start = now_ms();
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    double took = now_ms() - start;
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? took : -1;
}

std::vector<std::vector<std::string>> commands() {
    const std::string out = (work_dir() / "out.png").string();
    return {
        {"/bin/true"},
        {OBRAVIK_BINARY, "--version"},
        {OBRAVIK_BINARY, "--plot", "0.6", "--png", out},
        {OBRAVIK_PNG_WRITER, screen_file(), out},
        {OBRAVIK_PNG_WRITER, screen_file(), out, "fast"},
    };
}
const char* const names[] = {"true", "version", "plot", "writer", "writer_fast"};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One process per iteration.
void BM_Process(benchmark::State& state) {
    const auto command = commands()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        double ms = run(command);
        if (ms < 0) {
            state.SkipWithError("the command failed");
            break;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

// Every iteration runs all five one after the other, so that they share the
// machine's moods; the counters are the medians (ms) and the medians of the
// ratios of each iteration's pair.
void BM_ProcessesAlternated(benchmark::State& state) {
    const auto all = commands();
    std::vector<std::vector<double>> times(all.size());
    std::vector<double> plot_to_writer, plot_to_fast, version_to_true;
    for (auto _ : state) {
        double total = 0;
        std::vector<double> t(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            t[i] = run(all[i]);
            if (t[i] < 0) {
                state.SkipWithError("a command failed");
                return;
            }
            times[i].push_back(t[i]);
            total += t[i];
        }
        plot_to_writer.push_back(t[2] / t[3]);
        plot_to_fast.push_back(t[2] / t[4]);
        version_to_true.push_back(t[1] / t[0]);
        state.SetIterationTime(total / 1e3);
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        state.counters[std::string(names[i]) + "_ms"] = median(times[i]);
    state.counters["program/plot/writer"] = median(plot_to_writer);
    state.counters["program/plot/writer_fast"] = median(plot_to_fast);
    state.counters["version/true"] = median(version_to_true);
}

}  // namespace

BENCHMARK(BM_Process)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessesAlternated)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
