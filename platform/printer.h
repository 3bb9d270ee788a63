// The printer on the first parallel port: a raw byte stream with a status
// byte in the PC printer-port bit layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Status bits as the printer BIOS reports them.
enum PrinterStatusBits : uint8_t {
    prn_timeout = 0x01,
    prn_io_error = 0x08,
    prn_selected = 0x10,
    prn_out_of_paper = 0x20,
    prn_acknowledge = 0x40,
    prn_not_busy = 0x80,
};

struct PrinterTarget {
    virtual ~PrinterTarget() = default;
    // Write and hand the bytes to the device at once; 0 on success, else a run-time I/O code.
    virtual int write(const uint8_t* bytes, std::size_t n) = 0;
    virtual uint8_t status() = 0;
    // The machine is idle (waits for a key or ends): a printout that was
    // being sent is complete.
    virtual void idle() {}
    virtual std::string describe() const = 0;
};

// A printer that keeps the bytes in memory (tests and batch).
struct CapturePrinter : PrinterTarget {
    std::vector<uint8_t> bytes;
    uint8_t status_byte = prn_selected | prn_not_busy;
    int fail_after = -1;  // fail every write once this many bytes were taken (-1: never)
    int write(const uint8_t* b, std::size_t n) override;
    uint8_t status() override { return status_byte; }
    std::string describe() const override { return "memory"; }
};

// A parallel port's status register (as the Linux printer driver reports it)
// in the printer BIOS layout: the error and acknowledge lines are active low
// and turned round, the register's busy bit already means "not busy".
uint8_t pc_printer_status(int port_status);

// The port as the program sees it (machine().printer); no target is a port without a printer.
int lpt_write(const uint8_t* bytes, std::size_t n);
uint8_t lpt_status();
void lpt_idle();
