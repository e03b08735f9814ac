// What a recovery makes of a file a cut-off commit left.
#include "file_commit/recovery_rules.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

std::vector<JournalEntry> TwoEntries() {
    return {{"settings.ini", true, PlaceWay::InPlace, "[settings]\r\nCopyPath=old\r\n", "[settings]\r\nCopyPath=new!\r\n"},
            {"corvanta.ini", false, PlaceWay::Rename, "", std::string("[settings]\r\nDevCount=4\r\n\0x", 26)}};
}

TEST(Recovery, PutsBackWhatACutOffSaveLeftAndLeavesWhatAnotherProgramChanged) {
    // In place, the new bytes longer: room first (the new tail past the old
    // end), then the new bytes from the start in pieces, then the cut.
    const std::string before = "[settings]\r\nCopyPath=D:\\old\r\nKeepDays=30\r\n";
    const std::string after = "[settings]\r\nCopyPath=D:\\a much longer new path\r\nKeepDays=30\r\n";
    const std::string room = before + after.substr(before.size());
    const struct {
        const char* name;
        std::string now;
        Recovery expected;
    } cases[] = {
        {"already as before", before, Recovery::Leave},
        {"the new bytes", after, Recovery::PutBack},
        {"the old content with all the room's tail", room, Recovery::PutBack},
        {"the old content with part of the room's tail", room.substr(0, before.size() + 5), Recovery::PutBack},
        {"a new head, the old rest", after.substr(0, 30) + room.substr(30), Recovery::PutBack},
        {"a recovery cut off: an old head, the new rest", before.substr(0, 30) + after.substr(30), Recovery::PutBack},
        {"another program changed a key", "[settings]\r\nCopyPath=D:\\old\r\nKeepDays=31\r\n", Recovery::Leave},
        {"another program emptied it", "", Recovery::Leave},
        {"another program added a line", before + "Tick=1\r\n", Recovery::Leave},
        {"the new head, then something else", after.substr(0, 30) + std::string(room.size() - 30, 'x'),
         Recovery::Leave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecoveryOf({"settings.ini", true, PlaceWay::InPlace, before, after}, c.now), c.expected);
    }
    // The new bytes shorter: written over, and the old tail still after them before the cut.
    EXPECT_EQ(RecoveryOf({"settings.ini", true, PlaceWay::InPlace, after, before}, before + after.substr(before.size())),
              Recovery::PutBack);
    // Gone since, or made by the save.
    EXPECT_EQ(RecoveryOf({"settings.ini", true, PlaceWay::Rename, before, after}, std::nullopt), Recovery::Leave);
    EXPECT_EQ(RecoveryOf({"corvanta.ini", false, PlaceWay::Rename, "", after}, after), Recovery::PutBack);
    EXPECT_EQ(RecoveryOf({"corvanta.ini", false, PlaceWay::Rename, "", after}, before), Recovery::Leave);
    EXPECT_EQ(RecoveryOf({"corvanta.ini", false, PlaceWay::Rename, "", after}, std::nullopt), Recovery::Leave);
}

TEST(Recovery, ASaveWhoseFilesAreAllNewWasWhole) {
    const std::vector<JournalEntry> entries = TwoEntries();
    EXPECT_TRUE(SaveWasWhole(entries, {entries[0].after, entries[1].after}));
    EXPECT_FALSE(SaveWasWhole(entries, {entries[0].after, std::nullopt}));
    EXPECT_FALSE(SaveWasWhole(entries, {entries[0].before, entries[1].after}));
}

}  // namespace
}  // namespace sorelune
