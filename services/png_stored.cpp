/*
 * Builds a palette PNG in memory without compressing it. The pixels are packed into rows with a
 * filter byte each, the rows are wrapped in a zlib stream of stored blocks, and that stream
 * becomes the image chunk. Every chunk carries a CRC-32 of its own, while the zlib stream ends
 * with an Adler-32 of the unpacked rows.
 */
#include "services/png_stored.h"

#include <algorithm>
#include <cstddef>

namespace {

uint32_t crc32_of(const uint8_t* p, std::size_t n) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // PNG wants the register to start as all ones and the result inverted.
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Highest byte first, as PNG and zlib's checksum need it: 640 is written 00 00 02 80.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The length counts the data alone, but the CRC covers type and data. The address is taken
    // after the inserts, which may move the vector.
    put32(out, crc32_of(&out[start], out.size() - start));
}

}  // namespace

std::vector<uint8_t> encode_stored_png(int width, int height, const std::vector<uint8_t>& pixels,
                                       const std::vector<uint8_t>& colormap, int depth) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t row_bytes = (w * static_cast<std::size_t>(depth) + 7) / 8;
    std::vector<uint8_t> raw;
    raw.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        const std::size_t at = raw.size();
        // The new bytes must be zero because the pixels are ORed into them.
        raw.resize(at + row_bytes, 0);
        const uint8_t* src = &pixels[static_cast<std::size_t>(y) * w];
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t bit = x * static_cast<std::size_t>(depth);
            // At depth 2, pixel 5 starts at bit 10: byte 1, shifted left by 8 - 2 - 2 = 4.
            raw[at + bit / 8] |= static_cast<uint8_t>(src[x] << (8 - depth - static_cast<int>(bit % 8)));
        }
    }

    // The zlib stream: header, stored blocks of at most 65535 bytes, Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
        // The byte is 1 for the last block and 0 otherwise; its type bits stay 0, meaning stored.
        z.push_back(at + len == raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(len));
        z.push_back(static_cast<uint8_t>(len >> 8));
        // The length is repeated inverted, low byte first: 1000 gives E8 03 17 FC.
        z.push_back(static_cast<uint8_t>(~len));
        z.push_back(static_cast<uint8_t>(~len >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += len;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // Both sums are below 65521, so each fits its 16 bits.
    put32(z, b << 16 | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> head;
    put32(head, static_cast<uint32_t>(width));
    put32(head, static_cast<uint32_t>(height));
    head.insert(head.end(), {static_cast<uint8_t>(depth), 3, 0, 0, 0});  // palette colour, no interlace
    chunk(out, "IHDR", head);
    chunk(out, "PLTE", colormap);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}
