// The journal's bytes, and what a recovery makes of a file a cut-off save left.
#include "settings_store/journal_format.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

std::vector<JournalEntry> TwoEntries() {
    return {{"settings.ini", true, PlaceWay::InPlace, "[settings]\r\nCopyPath=old\r\n", "[settings]\r\nCopyPath=new!\r\n"},
            {"corvanta.ini", false, PlaceWay::Rename, "", std::string("[settings]\r\nDevCount=4\r\n\0x", 26)}};
}

TEST(Journal, ReadsBackWhatWasWrittenAndNothingOfAJournalThatIsNotWhole) {
    const std::vector<JournalEntry> entries = TwoEntries();
    const std::string bytes = EncodeJournal(entries);
    const auto decoded = DecodeJournal(bytes);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*decoded)[i].file, entries[i].file);
        EXPECT_EQ((*decoded)[i].existed, entries[i].existed);
        EXPECT_EQ((*decoded)[i].way, entries[i].way);
        EXPECT_EQ((*decoded)[i].before, entries[i].before);
        EXPECT_EQ((*decoded)[i].after, entries[i].after);
    }
    // Cut off anywhere while it was written, or a byte of it damaged.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(DecodeJournal(bytes.substr(0, size)).has_value()) << "cut at " << size;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        EXPECT_FALSE(DecodeJournal(damaged).has_value()) << "damaged at " << at;
    }
    EXPECT_FALSE(DecodeJournal(bytes + "x").has_value());
    // Only the two INI files, each once, are ever named.
    std::vector<JournalEntry> other = entries;
    other[1].file = "..\\windows\\win.ini";
    EXPECT_FALSE(DecodeJournal(EncodeJournal(other)).has_value());
    other[1].file = "settings.ini";
    EXPECT_FALSE(DecodeJournal(EncodeJournal(other)).has_value());
    EXPECT_TRUE(DecodeJournal(EncodeJournal({})).has_value());
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

TEST(Journal, ItsNameCarriesItsProcessId) {
    bool pending = true;
    EXPECT_EQ(JournalOwner(JournalNameOf(4242), &pending), 4242u);
    EXPECT_FALSE(pending);
    EXPECT_EQ(JournalOwner(JournalNameOf(4294967295u, true), &pending), 4294967295u);
    EXPECT_TRUE(pending);
    EXPECT_EQ(JournalOwner(L"SORELUNE-17.JOURNAL"), 17u);
    for (const wchar_t* name : {L"sorelune-.journal", L"sorelune-4294967296.journal", L"sorelune-12.journal.bak",
                                L"sorelune-12x.journal", L"other-12.journal", L"sorelune-0.journal"}) {
        EXPECT_EQ(JournalOwner(name), 0u) << name;
    }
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
