// What a half-written file that another program wrote since was made from.
#include "file_commit/torn_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorelune {
namespace {

const std::string kBefore =
    "[settings]\r\nCopyPath=D:\\old\r\nDevLogFlag=1\r\n[log]\r\nL01=first record\r\nL02=second record\r\n"
    "[tail]\r\nT=1\r\n";
// Longer, as a commit of a longer path leaves it.
const std::string kAfter =
    "[settings]\r\nCopyPath=D:\\a much longer new path\r\nDevLogFlag=0\r\n[log]\r\nL01=first record\r\n"
    "L02=second record\r\n[tail]\r\nT=1\r\n";

// `text` with `line` put right after the first occurrence of `after`.
std::string With(std::string text, const std::string& after, const std::string& line) {
    return text.insert(text.find(after) + after.size(), line);
}

TEST(TornFile, TheHalfWrittenStateAnotherProgramStartedFromIsFoundOnEitherSideOfTheCut) {
    // The commit's write cut off in [log]; a put back's in [settings]; the room alone.
    const std::string extended = kBefore + kAfter.substr(kBefore.size());
    const std::string forward = kAfter.substr(0, 70) + extended.substr(70);
    const std::string backward = kBefore.substr(0, 40) + kAfter.substr(40);
    const std::string line = "WrittenBy=main\r\n";
    const struct {
        const char* name;
        std::string now;
        std::vector<std::string> origins;
    } cases[] = {
        {"cut in [log], a key added before the cut", With(forward, "DevLogFlag=0\r\n", line), {forward}},
        {"cut in [log], a key added after the cut", With(forward, "T=1\r\n", line), {forward}},
        {"cut in [log], a value changed after the cut", With(forward, "[tail]\r\nT=", "2"), {forward}},
        {"a put back cut off, a key added", With(backward, "[tail]\r\nT=1\r\n", line), {backward}},
        {"only the room taken, a key added", With(extended, "DevLogFlag=1\r\n", line), {extended}},
        {"the bytes before with a key added: not torn", With(kBefore, "DevLogFlag=1\r\n", line), {}},
        {"the bytes after with a value changed: not torn", With(kAfter, "[tail]\r\nT=", "2"), {}},
        {"keys added on both sides of the cut",
         With(With(forward, "DevLogFlag=0\r\n", line), "[tail]\r\n", "U=1\r\n"), {forward}},
        {"a section added at the end", forward + "[more]\r\nM=1\r\n", {forward}},
        {"a line taken away: no writer's doing", forward.substr(0, forward.find("[tail]")), {}},
        {"something else altogether", "[settings]\r\nCopyPath=x\r\n", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TornOrigins(kBefore, kAfter, c.now), c.origins) << c.name;
    }
}

TEST(TornFile, ALineOnlyASectorTornWriteLeavesIsTold) {
    // Long enough for several sectors; the longer path moves every line after it.
    std::string before = "[settings]\r\nCopyPath=D:\\old\r\n", after = "[settings]\r\nCopyPath=D:\\a longer path\r\n";
    for (int i = 0; i < 200; ++i) {
        const std::string line = "Entry" + std::to_string(1000 + i) + "=value-" + std::to_string(i) + "\r\n";
        before += line;
        after += line;
    }
    const std::string extended = before + after.substr(before.size());
    // Only sector 1 of the new bytes reached the disk, or every sector but it.
    const std::string one = before.substr(0, 512) + after.substr(512, 512) + extended.substr(1024);
    const std::string allButOne = after.substr(0, 512) + extended.substr(512, 512) + after.substr(1024);
    const std::string cutOnce = after.substr(0, 1536) + extended.substr(1536);
    const std::string line = "WrittenBy=main\r\n";
    const struct {
        const char* name;
        std::string now;
        bool torn;
    } cases[] = {
        {"sector 1 alone, a key added", one + line, true},
        {"every sector but 1, a key added", With(allButOne, "CopyPath=D:\\a longer path\r\n", line), true},
        {"cut once at a sector, a key added", cutOnce + line, true},
        {"the bytes before, a key added", before + line, false},
        {"the bytes after, a value changed", With(after, "Entry1100=", "x"), false},
        {"the bytes after, a key added", With(after, "Entry1150=value-150\r\n", line), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HoldsTornLine(before, after, c.now), c.torn) << c.name;
    }
}

TEST(TornFile, TheWritesBetweenTwoListingsAreChangedOrAddedKeysOnly) {
    const std::vector<SectionEntries> origin = {{L"settings", {L"CopyPath=D:\\a", L"Flag=1"}},
                                                {L"log", {L"L01=x", L"note without a value"}}};
    using Writes = std::vector<std::pair<std::wstring, std::wstring>>;  // (key, value), in order
    const struct {
        const char* name;
        std::vector<SectionEntries> now;
        std::optional<Writes> writes;
    } cases[] = {
        {"nothing", origin, Writes{}},
        {"a value changed", {{L"settings", {L"CopyPath=D:\\b", L"Flag=1"}}, origin[1]}, Writes{{L"CopyPath", L"D:\\b"}}},
        {"a key added, its section's name in another case",
         {{L"SETTINGS", {L"CopyPath=D:\\a", L"Flag=1", L"WrittenBy=main"}}, origin[1]},
         Writes{{L"WrittenBy", L"main"}}},
        {"a section added", {origin[0], origin[1], {L"new", {L"A=1"}}}, Writes{{L"A", L"1"}}},
        {"an entry gone", {{L"settings", {L"Flag=1"}}, origin[1]}, std::nullopt},
        {"two entries swapped", {{L"settings", {L"Flag=1", L"CopyPath=D:\\a"}}, origin[1]}, std::nullopt},
        {"a section gone", {origin[0]}, std::nullopt},
        {"a line without a value changed", {origin[0], {L"log", {L"L01=x", L"note changed"}}}, std::nullopt},
        {"a line without a value added", {origin[0], {L"log", {L"L01=x", L"note without a value", L"odd"}}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::vector<SectionWrite>> writes = WritesBetween(origin, c.now);
        ASSERT_EQ(writes.has_value(), c.writes.has_value());
        if (!writes) continue;
        Writes got;
        for (const SectionWrite& w : *writes) got.emplace_back(w.key, w.value);
        EXPECT_EQ(got, *c.writes);
    }
}

}  // namespace
}  // namespace sorelune
