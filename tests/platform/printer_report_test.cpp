// A printout through a command that fails is named on the standard error
// once, with its reason, whether the command could not be started or ended
// before the printout was complete.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "platform/printer.h"
#include "platform/runtime.h"
#include "services/printer_targets.h"
#include "tests/support/language.h"

namespace {

int send(PrinterTarget& p, const std::string& s) {
    return p.write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(PrinterReport, AFailedPrintoutThroughACommandIsNamedOnceWithItsReason) {
    const ScopedLanguage english("en");  // its messages in English
    std::signal(SIGPIPE, SIG_IGN);
    struct Case {
        std::string command, reason;
    };
    const Case cases[] = {
        {"|obravik-no-such-command-here",
         "cannot start obravik-no-such-command-here: No such file or directory"},
        {"|true", "the command ended before the printout was complete"},
    };
    for (const Case& c : cases) {
        auto p = make_printer_target(c.command);
        testing::internal::CaptureStderr();
        std::string chunk(4096, 'x');
        int rc = 0;
        for (int k = 0; k < 200 && rc == 0; ++k) rc = send(*p, chunk);
        EXPECT_EQ(send(*p, "y"), rt_device_write_fault) << c.command;
        p->idle();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, rt_device_write_fault) << c.command;
        EXPECT_EQ(count_of(err, "obravik: printer " + c.command + " (" + c.reason + ")\n"), 1u) << err;
        EXPECT_EQ(count_of(err, "\n"), 1u) << err;
    }
}

}  // namespace
