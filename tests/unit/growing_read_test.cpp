// The growing-buffer read, against a fake reader that cuts like the platform does.
#include "base/growing_read.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sorelune {
namespace {

// Behaves like GetPrivateProfileStringA: copies what fits and returns size - 1 when cut.
struct CuttingReader {
    std::string value;
    std::vector<std::size_t>* sizes;
    std::size_t operator()(char* buffer, std::size_t size) const {
        sizes->push_back(size);
        std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
        std::memcpy(buffer, value.data(), n);
        buffer[n] = '\0';
        return n;
    }
};

TEST(ReadWithGrowingBuffer, ReturnsEveryValueWhole) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> expectedSizes;
    } cases[] = {
        {0, {16}},
        {14, {16}},
        {15, {16, 32}},  // exactly size - 1 may have been cut: asked again
        {16, {16, 32}},
        {100, {16, 32, 64, 128}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> sizes;
        std::string value(c.length, 'x');
        for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(ReadWithGrowingBuffer(CuttingReader{value, &sizes}, 16), value) << c.length;
        EXPECT_EQ(sizes, c.expectedSizes) << c.length;
    }
}

TEST(ReadWithGrowingBuffer, TakesAReaderThatReturnsTheFullSizeWhenCut) {
    // GetModuleFileName's way: returns size, without a zero, when cut.
    const std::string value(300, 'p');
    auto reader = [&](char* buffer, std::size_t size) -> std::size_t {
        if (value.size() >= size) {
            std::memcpy(buffer, value.data(), size);
            return size;
        }
        std::memcpy(buffer, value.data(), value.size() + 1);
        return value.size();
    };
    EXPECT_EQ(ReadWithGrowingBuffer(reader, 260), value);
}

}  // namespace
}  // namespace sorelune
