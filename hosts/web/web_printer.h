// The printer of the page: it keeps the stream of a printout and, when the
// printout is complete (the machine is idle), hands the page the stream and
// the picture of the printed page, which the page offers as downloads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/printer.h"

class WebPrinter : public PrinterTarget {
  public:
    // done(stream, page picture as PNG) for each complete printout.
    using Done = std::function<void(const std::vector<uint8_t>&, const std::vector<uint8_t>&)>;
    explicit WebPrinter(Done done) : done_(std::move(done)) {}

    int write(const uint8_t* bytes, std::size_t n) override;
    uint8_t status() override { return prn_selected | prn_not_busy; }
    void idle() override;
    std::string describe() const override { return "the page"; }

  private:
    Done done_;
    std::vector<uint8_t> stream_;
};
