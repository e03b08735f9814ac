// Where a path's folder part ends.
#include "base/path_text.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

TEST(WideFolderPartLength, EndsAfterTheLastBackslash) {
    struct Case {
        const wchar_t* path;
        std::size_t expected;
    } cases[] = {
        {L"C:\\tools\\sorelune.exe", 9},
        {L"C:\\sorelune.exe", 3},
        {L"sorelune.exe", 0},
        {L"", 0},
        {L"\\\\server\\share\\a.exe", 15},
        // 昞 is 0x95 0x5C in GBK, a trail byte that looks like a backslash.
        {L"C:\\\u661E\\a.exe", 5},
        {L"C:\\\u661E" L"a.exe", 3},
        // ß is 0xDF in code page 1252, a byte that starts a character in GBK.
        {L"C:\\Stra\u00DF\\a.exe", 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderPartLength(c.path), c.expected) << testing::PrintToString(std::wstring(c.path));
    }
}

}  // namespace
}  // namespace sorelune
