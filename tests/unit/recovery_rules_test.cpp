// What a recovery makes of a file a cut-off commit left.
#include "file_commit/recovery_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/torn_bytes.h"

namespace sorelune {
namespace {

std::vector<JournalEntry> TwoEntries() {
    return {{"settings.ini", true, SaveMethod::InPlace, "[settings]\r\nCopyPath=old\r\n", "[settings]\r\nCopyPath=new!\r\n"},
            {"corvanta.ini", false, SaveMethod::Rename, "", std::string("[settings]\r\nDevCount=4\r\n\0x", 26)}};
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
        EXPECT_EQ(RecoveryOf({"settings.ini", true, SaveMethod::InPlace, before, after}, c.now), c.expected);
    }
    // The new bytes shorter: written over, and the old tail still after them before the cut.
    EXPECT_EQ(RecoveryOf({"settings.ini", true, SaveMethod::InPlace, after, before}, before + after.substr(before.size())),
              Recovery::PutBack);
    // Gone since, or made by the save.
    EXPECT_EQ(RecoveryOf({"settings.ini", true, SaveMethod::Rename, before, after}, std::nullopt), Recovery::Leave);
    EXPECT_EQ(RecoveryOf({"corvanta.ini", false, SaveMethod::Rename, "", after}, after), Recovery::PutBack);
    EXPECT_EQ(RecoveryOf({"corvanta.ini", false, SaveMethod::Rename, "", after}, before), Recovery::Leave);
    EXPECT_EQ(RecoveryOf({"corvanta.ini", false, SaveMethod::Rename, "", after}, std::nullopt), Recovery::Leave);
}

// An INI file of about `size` bytes whose lines all move when CopyPath's length changes.
std::string NumberedIni(const char* copyPath, const char* tag, std::size_t size) {
    std::string text = std::string("[settings]\r\nCopyPath=") + copyPath + "\r\n";
    for (int i = 0; text.size() < size; ++i) {
        char line[64];
        std::snprintf(line, sizeof(line), "Entry%05d=%s-%05d\r\n", i, tag, i);
        text += line;
    }
    return text;
}

TEST(Recovery, AFileTornAtAnySectorsByAPowerCutIsACutOffState) {
    std::mt19937 random(35);
    for (const std::size_t size : {1500, 5000, 70000}) {
        const std::string old = NumberedIni("D:\\old", "sett", size);
        const std::string longer = NumberedIni("D:\\a much longer new path", "sett", size + 30);
        // The commit's write (the new bytes longer, then shorter) and a put back's (the old over the new).
        const std::pair<const std::string*, const std::string*> ways[] = {{&old, &longer}, {&longer, &old}};
        for (const auto& [under, written] : ways) {
            const std::size_t sectors = (std::max(under->size(), written->size()) + 511) / 512;
            std::vector<std::pair<std::string, std::vector<bool>>> patterns;
            const auto add = [&](const char* name, const std::function<bool(std::size_t)>& reached) {
                std::vector<bool> set(sectors);
                for (std::size_t s = 0; s < sectors; ++s) set[s] = reached(s);
                patterns.emplace_back(name, set);
            };
            add("only sector 1 written", [](std::size_t s) { return s == 1; });
            add("only the middle sector written", [&](std::size_t s) { return s == sectors / 2; });
            add("every sector but sector 1", [](std::size_t s) { return s != 1; });
            add("every other sector", [](std::size_t s) { return s % 2 == 0; });
            add("the first half", [&](std::size_t s) { return s < sectors / 2; });
            add("the last half", [&](std::size_t s) { return s >= sectors / 2; });
            add("none of it", [](std::size_t) { return false; });
            add("only sector 0", [](std::size_t s) { return s == 0; });
            for (int i = 0; i < 4; ++i) add("a random set", [&](std::size_t) { return random() % 2 == 0; });
            for (const auto& [name, reached] : patterns) {
                // The size either side's, or between: cut or not yet cut, the room taken or not.
                for (const std::size_t length : {under->size(), written->size(), (under->size() + written->size()) / 2}) {
                    SCOPED_TRACE(name + ", " + std::to_string(length) + " of " + std::to_string(under->size()) + " -> " +
                                 std::to_string(written->size()) + " bytes");
                    const std::string torn = TornAtSectors(
                        *under, *written, [&](std::size_t sector, std::size_t) { return reached[sector]; }, length);
                    EXPECT_TRUE(IsCutOffState(old, longer, torn));
                    EXPECT_EQ(RecoveryOf({"settings.ini", true, SaveMethod::InPlace, old, longer}, torn),
                              torn == old ? Recovery::Leave : Recovery::PutBack);
                    if (torn.size() < 1100) continue;
                    // A line of neither in sector 2, and a byte more at the end: another program's.
                    std::string other = torn;
                    other.replace(1030, 5, "Tick=");
                    EXPECT_FALSE(IsCutOffState(old, longer, other));
                    if (torn.size() == longer.size()) {
                        EXPECT_FALSE(IsCutOffState(old, longer, torn + "\n"));
                    }
                }
            }
        }
        // Made longer, its new bytes never on the disk: zeros past the old end.
        std::string zeroed = old + std::string(longer.size() - old.size(), '\0');
        EXPECT_TRUE(IsCutOffState(old, longer, zeroed));
        zeroed[100] = '\0';
        EXPECT_FALSE(IsCutOffState(old, longer, zeroed)) << "zeros where the file had bytes already";
    }
}

TEST(Recovery, ASaveWhoseFilesAreAllNewWasWhole) {
    const std::vector<JournalEntry> entries = TwoEntries();
    EXPECT_TRUE(SaveWasWhole(entries, {entries[0].after, entries[1].after}));
    EXPECT_FALSE(SaveWasWhole(entries, {entries[0].after, std::nullopt}));
    EXPECT_FALSE(SaveWasWhole(entries, {entries[0].before, entries[1].after}));
}

// The states a file of a cut-off commit can be found in, for the table below.
enum class Found { Old, New, Splice, WrittenOld, WrittenNew, Absent };

struct FoundFile {
    std::optional<std::string> now;
    std::vector<KeyOnSides> keys;  // the commit's key as the platform's reader would give it
};

// One file of a commit written over in place: CopyPath from "old" to a longer "new-path".
FoundFile Make(Found found, const JournalEntry& entry) {
    const std::string& before = entry.before;
    const std::string& after = entry.after;
    switch (found) {
        case Found::Old: return {before, {{"old", "new-path", "old"}}};
        case Found::New: return {after, {{"old", "new-path", "new-path"}}};
        case Found::Splice: return {after.substr(0, 20) + before.substr(20) + after.substr(before.size()),
                                    {{"old", "new-path", "old"}}};
        case Found::WrittenOld: return {before + "Tick=1\r\n", {{"old", "new-path", "old"}}};
        case Found::WrittenNew: return {after + "Tick=1\r\n", {{"old", "new-path", "new-path"}}};
        case Found::Absent: return {std::nullopt, {}};
    }
    return {};
}

TEST(Recovery, TheTwoFilesEndOnOneSideWhateverEachWasFoundIn) {
    const JournalEntry entries[2] = {
        {"settings.ini", true, SaveMethod::InPlace, "[settings]\r\nCopyPath=old\r\nKeepDays=30\r\n",
         "[settings]\r\nCopyPath=new-path\r\nKeepDays=30\r\n"},
        {"corvanta.ini", true, SaveMethod::Rename, "[settings]\r\nCopyPath=old\r\n[ports]\r\n",
         "[settings]\r\nCopyPath=new-path\r\n[ports]\r\n"},
    };
    const Found kinds[] = {Found::Old, Found::New, Found::Splice, Found::WrittenOld, Found::WrittenNew, Found::Absent};
    const char* const names[] = {"old", "new", "a cut-off splice", "written since, old side", "written since, new side",
                                 "absent"};
    // Row: settings.ini as found, column: corvanta.ini. Each cell: the move
    // of each file ('-' left, 'b' put back, 'f' rolled forward), and '!'
    // where nothing moves and the journal stays.
    const char* const expected[6][6] = {
        //  old     new     splice  w. old  w. new  absent
        {"--", "-b", "-b", "--", "f-", "--!"},        // old
        {"b-", "--", "bb", "b-", "--", "--!"},        // new
        {"b-", "bb", "bb", "b-", "f-", "--!"},        // splice
        {"--", "-b", "-b", "--", "--!", "--!"},       // written since, old side
        {"-f", "--", "-f", "--!", "--", "--!"},       // written since, new side
        {"--!", "--!", "--!", "--!", "--!", "--!"},   // absent
    };
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(std::string("settings.ini ") + names[row] + ", corvanta.ini " + names[column]);
            const FoundFile found[2] = {Make(kinds[row], entries[0]), Make(kinds[column], entries[1])};
            std::vector<FileSide> sides;
            for (int i = 0; i < 2; ++i) sides.push_back(SideOf(entries[i], found[i].now, found[i].keys));
            const RecoveryPlan plan = PlanRecovery(sides);
            std::string got;
            for (FileMove move : plan.moves) {
                got += move == FileMove::PutBack ? 'b' : move == FileMove::RollForward ? 'f' : '-';
            }
            if (plan.keepJournal) got += '!';
            EXPECT_EQ(got, expected[row][column]);
        }
    }
}

TEST(Recovery, AFileWrittenSinceTakesTheSideItsKeysTell) {
    const JournalEntry entry = {"settings.ini", true, SaveMethod::Rename, "[settings]\r\nA=1\r\nB=1\r\n",
                                "[settings]\r\nA=2\r\nB=2\r\n"};
    const std::string written = "[settings]\r\nA=?\r\nB=?\r\nTick=7\r\n";  // the keys' values are the reader's
    const struct {
        const char* name;
        std::vector<KeyOnSides> keys;
        FileSide expected;
    } cases[] = {
        {"every key new", {{"1", "2", "2"}, {"1", "2", "2"}}, FileSide::WrittenNew},
        {"every key old", {{"1", "2", "1"}, {"1", "2", "1"}}, FileSide::WrittenOld},
        {"one old, one new", {{"1", "2", "1"}, {"1", "2", "2"}}, FileSide::Unknown},
        {"a key the other program changed", {{"1", "2", "3"}, {"1", "2", "2"}}, FileSide::Unknown},
        {"no key the commit changed", {}, FileSide::Either},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(WrittenSince(entry, written));
        EXPECT_EQ(SideOf(entry, written, c.keys), c.expected);
    }
    // The states the commit itself leaves are told by their bytes; its keys are not asked.
    EXPECT_FALSE(WrittenSince(entry, entry.before));
    EXPECT_FALSE(WrittenSince(entry, entry.after));
    EXPECT_FALSE(WrittenSince(entry, std::nullopt));
    EXPECT_EQ(SideOf(entry, entry.before, {{"1", "2", "2"}}), FileSide::Old);
    // A file the commit did not change, and one it was to make.
    const JournalEntry same = {"settings.ini", true, SaveMethod::Rename, entry.before, entry.before};
    EXPECT_FALSE(WrittenSince(same, written));
    EXPECT_EQ(SideOf(same, written, {}), FileSide::Either);
    const JournalEntry made = {"corvanta.ini", false, SaveMethod::Rename, "", entry.after};
    EXPECT_EQ(SideOf(made, std::nullopt, {}), FileSide::Old);
    EXPECT_EQ(SideOf(made, entry.after, {}), FileSide::New);
    EXPECT_TRUE(WrittenSince(made, written));
    EXPECT_EQ(SideOf(made, written, {{"", "2", "2"}}), FileSide::WrittenNew);
    // Rolled forward where the other file was written on the new side: made.
    EXPECT_EQ(PlanRecovery({FileSide::WrittenNew, SideOf(made, std::nullopt, {})}).moves[1], FileMove::RollForward);
}

// The same bytes in another file, or with another time, were written since
// (by another program, or by a later save that wrote the same bytes): only
// the commit's own files, as it left them, are moved.
TEST(Recovery, AJournalKnowsOnlyTheFilesOfItsOwnHistory) {
    const std::string before = "[settings]\r\nCopyPath=D:\\old\r\nKeepDays=30\r\n";
    const std::string after = "[settings]\r\nCopyPath=D:\\a much longer new path\r\nKeepDays=30\r\n";
    const std::string torn = after.substr(0, 30) + (before + after.substr(before.size())).substr(30);
    const FileStamp was = {7, 10, 1000};
    const FileStamp put = {7, 20, 5000};  // the copy renamed in, with the commit's mark
    const JournalEntry entry = {"settings.ini", true, SaveMethod::Rename, before, after, was, put};
    const struct {
        const char* name;
        std::string now;
        FileStamp stamp;
        FileSide side;  // with no key of the commit's read (written since, told by keys: Either here)
    } cases[] = {
        {"the original untouched", before, was, FileSide::Old},
        {"the original, the same bytes written again", before, {7, 10, 1001}, FileSide::Either},
        {"another file with the bytes before", before, {7, 30, 1000}, FileSide::Either},
        {"the copy put in, as the commit left it", after, put, FileSide::New},
        {"the copy put in, the same bytes written again", after, {7, 20, 5001}, FileSide::Either},
        {"the bytes after in another file, with the mark", after, {7, 30, 5000}, FileSide::Either},
        {"half written in the original", torn, {7, 10, 3000}, FileSide::CutOff},
        {"half written in the copy put in (a put back cut off)", torn, {7, 20, 3000}, FileSide::CutOff},
        {"the same half-written bytes in another file", torn, {7, 30, 3000}, FileSide::Either},
        {"the original on another volume", before, {8, 10, 1000}, FileSide::Either},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SideOf(entry, c.now, {}, c.stamp), c.side);
        EXPECT_EQ(WrittenSince(entry, c.now, c.stamp), c.side == FileSide::Either);
    }
    EXPECT_TRUE(SaveWasWhole({entry}, {after}, {put}));
    EXPECT_FALSE(SaveWasWhole({entry}, {after}, {{7, 20, 5001}}));
}

TEST(Recovery, ATornFileWrittenSinceIsRepairedOnlyWhereTheOthersGoBack) {
    const struct {
        std::vector<FileSide> sides;
        const char* expected;  // as in the table above, 'r' for repaired
    } cases[] = {
        {{FileSide::TornWritten, FileSide::New}, "rb"},
        {{FileSide::TornWritten, FileSide::Old}, "r-"},
        {{FileSide::TornWritten, FileSide::CutOff}, "rb"},
        {{FileSide::TornWritten, FileSide::WrittenOld}, "r-"},
        {{FileSide::TornWritten, FileSide::Either}, "r-"},
        {{FileSide::TornWritten, FileSide::WrittenNew}, "--!"},
        {{FileSide::TornWritten, FileSide::Unknown}, "--!"},
    };
    for (const auto& c : cases) {
        const RecoveryPlan plan = PlanRecovery(c.sides);
        std::string got;
        for (FileMove move : plan.moves) {
            got += move == FileMove::Repair ? 'r' : move == FileMove::PutBack ? 'b' : move == FileMove::RollForward ? 'f' : '-';
        }
        if (plan.keepJournal) got += '!';
        EXPECT_EQ(got, c.expected) << static_cast<int>(c.sides[1]);
    }
    // The repair's own journal takes the file as found for its bytes after
    // and the repaired bytes for before: a repair cut off in the middle
    // leaves a state that journal puts back to the repaired bytes.
    const std::string found = "[settings]\r\nCopyPath=D:\\a much longer new path\r\nWrittenBy=main\r\nKeepDays=30\r\n";
    const std::string repaired = "[settings]\r\nCopyPath=D:\\old\r\nKeepDays=30\r\nWrittenBy=main\r\n";
    const FileStamp stamp = {7, 10, 4000};
    const JournalEntry repair = {"settings.ini", true, SaveMethod::InPlace, repaired, found, stamp, stamp};
    for (std::size_t cut = 1; cut <= repaired.size(); cut += 9) {
        // The repaired bytes are shorter: once they are all written, the found tail until the file is cut.
        const std::string halfway = repaired.substr(0, cut) + found.substr(std::min(cut, found.size()));
        if (halfway == repaired || halfway == found) continue;
        EXPECT_EQ(SideOf(repair, halfway, {}, {7, 10, 4100}), FileSide::CutOff) << "cut at " << cut;
    }
    EXPECT_EQ(SideOf(repair, repaired + found.substr(repaired.size()), {}, {7, 10, 4100}), FileSide::CutOff);
    EXPECT_EQ(SideOf(repair, found, {}, stamp), FileSide::New);
    EXPECT_EQ(SideOf(repair, repaired, {}, stamp), FileSide::Old);
}

}  // namespace
}  // namespace sorelune
