// A table for each of eight bytes (slicing by eight): one lookup per byte,
// eight of them independent of one another, in place of a chain of eight.
#include "file_commit/crc32.h"

namespace sorelune {

namespace {

// Made for each call, on the stack: the few microseconds that takes are
// nothing beside a journal's megabytes, and eight kilobytes of table kept
// in the exe would take a share of its size budget.
using Tables = std::uint32_t[8][256];

void Fill(Tables& t) {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        for (std::size_t n = 1; n < 8; ++n) t[n][i] = (t[n - 1][i] >> 8) ^ t[0][t[n - 1][i] & 0xFF];
    }
}

std::uint32_t Byte(const char* data, std::size_t at) { return static_cast<unsigned char>(data[at]); }

}  // namespace

std::uint32_t Crc32(const char* data, std::size_t size, std::uint32_t crc) {
    Tables t;
    Fill(t);
    crc = ~crc;
    // Assembled byte by byte: the same on either byte order, with no unaligned load.
    for (; size >= 8; data += 8, size -= 8) {
        const std::uint32_t low = crc ^ (Byte(data, 0) | Byte(data, 1) << 8 | Byte(data, 2) << 16 | Byte(data, 3) << 24);
        const std::uint32_t high = Byte(data, 4) | Byte(data, 5) << 8 | Byte(data, 6) << 16 | Byte(data, 7) << 24;
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (std::size_t i = 0; i < size; ++i) crc = t[0][(crc ^ Byte(data, i)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace sorelune
