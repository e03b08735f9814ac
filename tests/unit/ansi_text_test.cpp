// Byte rules for ANSI texts: where a path's folder part ends, in GBK and in 1252.
#include "base/ansi_text.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

TEST(AnsiFolderPartLength, EndsAfterTheLastBackslashThatIsNoTrailByte) {
    struct Case {
        const char* path;
        std::size_t expected;
        unsigned codePage = 936;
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
        // In code page 1252 0xDF is the letter ß, which a backslash may follow.
        {"C:\\Stra\xDF\\a.exe", 9, 1252},
        {"C:\\\x95\x5C" "a.exe", 5, 1252},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderPartLength(c.path, c.codePage), c.expected) << c.path << " in " << c.codePage;
    }
}

}  // namespace
}  // namespace sorelune
