// Reads a text whole from a platform call that cuts what does not fit its buffer.
#pragma once

#include <cstddef>
#include <string>

namespace sorelune {

// `read(buffer, size)` fills at most `size` bytes, the terminating zero
// included, and returns the length it stored. The profile reader returns
// size - 1 for a cut value and GetModuleFileName returns size, so any length
// from size - 1 up means "maybe cut": the buffer is doubled and the call made
// again. A text of exactly size - 1 bytes costs one extra call, nothing more.
template <typename Reader>
std::string ReadWithGrowingBuffer(Reader read, std::size_t firstSize) {
    constexpr std::size_t kLargest = std::size_t{1} << 30;
    std::size_t size = firstSize < 2 ? 2 : firstSize;
    for (;;) {
        std::string buffer(size, '\0');
        std::size_t length = read(&buffer[0], size);
        if (length + 1 < size || size >= kLargest) {
            buffer.resize(length < size ? length : size - 1);
            return buffer;
        }
        size *= 2;
    }
}

}  // namespace sorelune
