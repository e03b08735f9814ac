// Byte rules for GBK texts: where a path's folder part ends.
#include "app/ansi_text.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

TEST(FolderPartLength, EndsAfterTheLastRealBackslash) {
    struct Case {
        const char* path;
        std::size_t expected;
    } cases[] = {
        {"C:\\tools\\sorelune.exe", 9},
        {"C:\\sorelune.exe", 3},
        {"sorelune.exe", 0},
        {"", 0},
        {"\\\\server\\share\\a.exe", 15},
        // 0x95 0x5C is one GBK character whose trail byte is a backslash.
        {"C:\\\x95\x5C\\a.exe", 6},
        {"C:\\\x95\x5C" "a.exe", 3},
        // A lead byte at the very end swallows nothing beyond the string.
        {"C:\\a\\\x95", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderPartLength(c.path), c.expected) << c.path;
    }
}

}  // namespace
}  // namespace sorelune
