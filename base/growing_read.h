// Reads a text whole from a platform call that cuts what does not fit its buffer.
#pragma once

#include <cstddef>
#include <string>

namespace sorelune {

// `read(buffer, size)` fills at most `size` characters, the terminating
// zero(s) included, and returns the length it stored. A length within
// `cutMargin` of the size means "maybe cut": the buffer is doubled and the
// call made again. The profile reader returns size - 1 for a cut value and
// size - 2 for a cut list of names (margin 2); GetModuleFileName returns
// size (margin 1 covers it). A text that just fills the buffer costs one
// extra call, nothing more.
template <typename Text = std::string, typename Reader>
Text ReadWithGrowingBuffer(Reader read, std::size_t firstSize, std::size_t cutMargin = 1) {
    constexpr std::size_t kLargest = std::size_t{1} << 30;
    std::size_t size = firstSize < cutMargin + 1 ? cutMargin + 1 : firstSize;
    for (;;) {
        Text buffer(size, typename Text::value_type());
        std::size_t length = read(&buffer[0], size);
        if (length + cutMargin < size || size >= kLargest) {
            buffer.resize(length < size ? length : size - 1);
            return buffer;
        }
        size *= 2;
    }
}

}  // namespace sorelune
