// CRC-32, the polynomial of zip and PNG, eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sorelune {

// The CRC of `size` bytes at `data`, continuing from `crc`, the CRC of the
// bytes before them (0 for none): the CRC of two pieces in turn is that of
// the two together.
std::uint32_t Crc32(const char* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace sorelune
