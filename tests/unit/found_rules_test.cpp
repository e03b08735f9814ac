// Which found files are plain files of their folder, and whose journals count.
#include "file_commit/found_rules.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace sorelune {
namespace {

TEST(FoundRules, OnlyAPlainFileOfOneNameWhereItWasFoundIsReadOrRemoved) {
    const struct {
        const char* name;
        FoundFacts facts;
        bool plain;
    } cases[] = {
        {"a plain file", {FILE_ATTRIBUTE_ARCHIVE, 1, true}, true},
        {"a read-only, hidden one", {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 1, true}, true},
        {"no attributes but normal", {FILE_ATTRIBUTE_NORMAL, 1, true}, true},
        {"a symbolic link or junction", {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, 1, true}, false},
        {"a directory", {FILE_ATTRIBUTE_DIRECTORY, 1, true}, false},
        {"a device", {FILE_ATTRIBUTE_DEVICE, 1, true}, false},
        {"a file with a second name", {FILE_ATTRIBUTE_ARCHIVE, 2, true}, false},
        {"no count of names", {FILE_ATTRIBUTE_ARCHIVE, 0, true}, false},
        {"a file elsewhere (a link the platform followed)", {FILE_ATTRIBUTE_ARCHIVE, 1, false}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainFileThere(c.facts), c.plain) << c.name;
}

TEST(FoundRules, AJournalIsOursOnlyWithTheOwnerOurOwnFilesGet) {
    const std::string user("\x01\x05\x00\x00\x00\x00\x00\x05\x15\x00\x00\x00" "user", 16);
    const std::string administrators = std::string("\x01\x02\x00\x00\x00\x00\x00\x05\x20\x00\x00\x00\x20\x02\x00\x00", 16);
    const struct {
        const char* name;
        std::string journal;
        std::string own;
        bool ours;
    } cases[] = {
        {"the same owner", user, user, true},
        {"an unelevated run's journal in an elevated run", user, administrators, false},
        {"an elevated run's journal in an unelevated run", administrators, user, false},
        {"the journal's owner unreadable", "", user, false},
        {"our own files' owner unknown", user, "", false},
        {"neither known", "", "", false},
        {"an owner that only starts as ours", user.substr(0, 8), user, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOwnStanding(c.journal, c.own), c.ours) << c.name;
}

}  // namespace
}  // namespace sorelune
