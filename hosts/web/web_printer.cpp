/*
 * Gathers printed bytes until idle hands them on with their picture.
 */
#include "hosts/web/web_printer.h"

#include "services/png.h"
#include "services/printout_page.h"

int WebPrinter::write(const uint8_t* bytes, std::size_t n) {
    stream_.insert(stream_.end(), bytes, bytes + n);
    return 0;
}

void WebPrinter::idle() {
    if (stream_.empty()) return;
    std::vector<uint8_t> stream;
    // Emptying stream_ before the callback lets the next printout start afresh.
    stream.swap(stream_);
    done_(stream, encode_png(render_printout(stream)));
}
