// The driver-file reader, as the graphics start-up of the result screen
// meets it: a driver file of any contents in the directory where the
// program looks for it, read when the graphics start on the adapter chosen
// by the first byte; a file that is refused ends in the graphics diagnostic.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "batch/options.h"
#include "batch/startup.h"
#include "fuzz_support.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "program/graphics_screen/gstart.h"
#include "program/text_windows/exitproc.h"

namespace {

const Adapter adapters[] = {Adapter::vga, Adapter::ega, Adapter::herc, Adapter::cga};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The driver files are looked for in the working directory and on PATH
    // first; neither may hold one, or the fuzzed file would not be read.
    setenv("PATH", "", 1);
    static const char* const names[] = {"EGAVGA.BGI", "CGA.BGI", "HERC.BGI"};
    for (const char* n : names) {
        struct stat st {};
        if (::stat(n, &st) == 0) {
            std::fprintf(stderr, "obravik-fuzz-driver: the working directory holds %s; run it elsewhere\n",
                         n);
            std::exit(2);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    CommandLine cl;
    cl.adapter = adapters[data[0] % 4];
    machine().echo_stdout = false;
    // Every wait for a key is answered with Esc, as the batch tasks do; a
    // program that keeps waiting is a fault.
    VirtualClockHost host(100);
    ScopedHost scoped(host);
    start_modules(cl, cl.adapter == Adapter::herc ? 7 : 3);
    exit_state.driver_fallback_dir = fuzz_scratch_dir() + "/";

    int driver = 0, mode = 0;
    detectgraph(driver, mode);
    const std::string path = exit_state.driver_fallback_dir + driver_file_name(driver);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
        FUZZ_CHECK(static_cast<bool>(out), "the scratch driver file is written");
    }
    try {
        start_graphics();
        FUZZ_CHECK(machine().g.active, "a driver file that is taken starts the graphics");
        FUZZ_CHECK(getmaxx() > 0 && getmaxy() > 0, "a screen of some size");
        leave_graphics();
    } catch (const ProgramExit& e) {
        FUZZ_CHECK(e.code == 1, "a refused driver file ends with status 1");
    } catch (const RunError&) {
        // The program's own report of a fault.
    } catch (const ScriptExhausted&) {
        FUZZ_CHECK(false, "the graphics start-up does not keep waiting for keys");
    }
    ::unlink(path.c_str());
    return 0;
}
