// How the main program's executable name is matched: ASCII case only, whole names.
#include "process/process_name.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

TEST(LowerAscii, ChangesOnlyAsciiCapitals) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"CORVANTA.EXE", "corvanta.exe"},
        {"Corvanta-2_Z@[.exe", "corvanta-2_z@[.exe"},
        // 0x81 0x41 is one GBK character: its trail byte is not an 'A'.
        {"\x81\x41" "B", "\x81\x41" "b"},
        {"A\x81\x5A\x81\x41Z", "a\x81\x5A\x81\x41z"},
        // A lead byte at the very end takes nothing beyond the text.
        {"AB\x81", "ab\x81"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LowerAscii(c.text), c.expected) << c.text;
    }
}

TEST(SameProcessName, ComparesWholeNames) {
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive;
        bool expected;
    } cases[] = {
        {"CORVANTA.EXE", "corvanta.exe", false, true},
        {"Corvanta.exe", "corvanta.exe", false, true},
        {"corvanta.exe", "corvanta.exe", true, true},
        {"Corvanta.exe", "corvanta.exe", true, false},
        {"xcorvanta.exe", "corvanta.exe", false, false},
        {"corvanta.exe.old.exe", "corvanta.exe", false, false},
        {"corvanta.ex", "corvanta.exe", false, false},
        {"", "corvanta.exe", false, false},
        {"", "", false, true},
        {"\x81\x41.exe", "\x81\x61.exe", false, false},
        {"\x81\x41.EXE", "\x81\x41.exe", false, true},
        {"CORVANTA\x81", "corvanta\x81", false, true},
        {"CORVANTA\x81", "corvanta", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameProcessName(c.a, c.b, c.caseSensitive), c.expected)
            << c.a << " vs " << c.b << (c.caseSensitive ? " (case-sensitive)" : "");
    }
}

}  // namespace
}  // namespace sorelune
