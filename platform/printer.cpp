// The printer on the first parallel port: the port's status byte in the
// printer BIOS layout, and the port as the program writes to it.  Where the
// bytes go (a device, a file, a command, the virtual printer) is the
// printer target of services/printer_targets.
#include "platform/printer.h"

#ifdef __EMSCRIPTEN__
// No printer ports in the browser; these are the Linux printer driver's values.
#define LP_PERRORP 0x08
#define LP_PACK 0x40
#else
#include <linux/lp.h>
#endif

#include <algorithm>

#include "platform/machine.h"
#include "platform/runtime.h"

namespace {
// A port whose printer cannot be reached: time-out and I/O error, as the
// BIOS reports a port with nothing behind it.
constexpr uint8_t status_absent = prn_timeout | prn_io_error;
}  // namespace

uint8_t pc_printer_status(int port_status) {
    return static_cast<uint8_t>((port_status & 0xF8) ^ (LP_PERRORP | LP_PACK));
}
int CapturePrinter::write(const uint8_t* b, std::size_t n) {
    if (fail_after < 0) {
        bytes.insert(bytes.end(), b, b + n);
        return 0;
    }
    std::size_t room = bytes.size() < static_cast<std::size_t>(fail_after)
                           ? static_cast<std::size_t>(fail_after) - bytes.size()
                           : 0;
    std::size_t take = std::min(room, n);
    bytes.insert(bytes.end(), b, b + take);
    return take == n ? 0 : rt_device_write_fault;
}
int lpt_write(const uint8_t* bytes, std::size_t n) {
    auto& p = machine().printer;
    if (!p) return rt_device_write_fault;
    return p->write(bytes, n);
}

uint8_t lpt_status() {
    auto& p = machine().printer;
    return p ? p->status() : status_absent;
}

void lpt_idle() {
    auto& p = machine().printer;
    if (p) p->idle();
}
