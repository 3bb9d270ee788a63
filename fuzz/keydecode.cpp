// The terminal key decoder, fed as the terminal host feeds it: the bytes in
// the chunks they arrive in, an incomplete sequence kept until more bytes
// come or the escape timeout decides it.  The first byte chooses the
// Backspace convention and the chunk size.
#include "hosts/terminal/keydecode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

namespace {

// Every key the host would push for input given in chunks of chunk bytes,
// the timeout striking after the last chunk only.
std::vector<PcKey> decode_in_chunks(std::string_view input, std::size_t chunk,
                                    const KeyDecodeOptions& options) {
    std::vector<PcKey> keys;
    std::string pending;
    std::size_t next = 0;
    while (next < input.size() || !pending.empty()) {
        bool last = next >= input.size();
        if (!last) {
            pending.append(input.substr(next, chunk));
            next += chunk;
        }
        while (!pending.empty()) {
            KeyDecodeResult r = decode_key(pending, last, options);
            FUZZ_CHECK(r.consumed <= pending.size(), "no more bytes used than given");
            if (r.consumed == 0) {
                FUZZ_CHECK(!last, "a timed-out sequence is decided");
                FUZZ_CHECK(r.keys.empty(), "an incomplete sequence makes no keys");
                break;
            }
            FUZZ_CHECK(r.keys.size() <= r.consumed * 8, "a few keys per byte at most");
            keys.insert(keys.end(), r.keys.begin(), r.keys.end());
            pending.erase(0, r.consumed);
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    KeyDecodeOptions options;
    options.backspace_sends_del = (data[0] & 1) == 0;
    const std::size_t chunk = 1 + (data[0] >> 1) % 8;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    // Reads cut the input anywhere; a sequence cut by a read waits for the
    // rest, so the keys are the same however the bytes came.
    const std::vector<PcKey> whole = decode_all(input, options);
    FUZZ_CHECK(decode_in_chunks(input, chunk, options) == whole, "keys independent of the read sizes");
    return 0;
}
