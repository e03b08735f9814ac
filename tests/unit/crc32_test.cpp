// The table-driven CRC-32 against its check value and the bit-by-bit one.
#include "file_commit/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace sorelune {
namespace {

std::uint32_t BitByBit(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32, ItsCheckValueAndTheBitByBitOneAtEveryLengthAndOffset) {
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
    std::string bytes;
    for (int i = 0; i < 80; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t size = 0; offset + size <= bytes.size(); ++size) {
            ASSERT_EQ(Crc32(bytes.data() + offset, size), BitByBit(bytes.substr(offset, size)))
                << "offset " << offset << ", size " << size;
        }
    }
}

TEST(Crc32, PiecesInTurnAsTheWhole) {
    const std::string bytes = "[settings]\r\nCopyPath=D:\\\xB2\xC9\xBC\xAF\r\nDevCount=8\r\n";
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
        EXPECT_EQ(Crc32(bytes.data() + split, bytes.size() - split, Crc32(bytes.data(), split)),
                  Crc32(bytes.data(), bytes.size()))
            << split;
    }
}

}  // namespace
}  // namespace sorelune
