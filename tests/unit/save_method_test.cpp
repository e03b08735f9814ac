// The rules that pick how a checked copy takes its original's place.
#include "file_commit/save_method.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

// Checks three decisions behind a save: whether a copy may be renamed over its original, whether
// two files carry the same permissions, and which process left a staged copy. Each test walks a
// table and works on plain values, so no file is touched and the order of the tests does not
// matter. The first two start from a baseline that passes and change it per case, which ties a
// different answer to the facts that case changed.
TEST(ChooseSaveMethod, RenamesOnlyWhereNothingOfTheOriginalIsLost) {
    PlaceFacts plain;
    plain.originalExists = true;
    plain.copyBeside = true;
    plain.sameAccess = true;
    const struct {
        const char* name;
        void (*change)(PlaceFacts&);
        bool mayServe;  // worth making a copy beside it
        SaveMethod method;
    } cases[] = {
        {"an ordinary file", [](PlaceFacts&) {}, true, SaveMethod::Rename},
        {"virtualized writes", [](PlaceFacts& f) { f.virtualized = true; }, false, SaveMethod::InPlace},
        {"a second name", [](PlaceFacts& f) { f.links = 2; }, false, SaveMethod::InPlace},
        {"a symbolic link", [](PlaceFacts& f) { f.reparsePoint = true; }, false, SaveMethod::InPlace},
        {"a folder that takes no new file", [](PlaceFacts& f) { f.copyBeside = false; }, true, SaveMethod::InPlace},
        {"permissions of its own", [](PlaceFacts& f) { f.sameAccess = false; }, true, SaveMethod::InPlace},
        {"no file yet", [](PlaceFacts& f) { f.originalExists = false; f.sameAccess = false; }, true, SaveMethod::Rename},
        {"no file yet, a virtualized process",
         [](PlaceFacts& f) { f.originalExists = false; f.virtualized = true; }, true, SaveMethod::Rename},
        {"no file and no room for one",
         [](PlaceFacts& f) { f.originalExists = false; f.copyBeside = false; }, true, SaveMethod::None},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one change from leaking into the next.
        PlaceFacts facts = plain;
        c.change(facts);
        // True here only allows the attempt. With copyBeside or sameAccess false it still holds,
        // while the method below falls back to InPlace, or to None when there is no original to
        // write into either.
        EXPECT_EQ(RenameMayServe(facts), c.mayServe) << c.name;
        EXPECT_EQ(ChooseSaveMethod(facts), c.method) << c.name;
    }
}

// The entries are compared as a sequence because Windows evaluates a DACL in order: the same
// entries swapped can grant different access.
TEST(SameAccess, TheSameOwnerAndEntriesInTheSameOrder) {
    FileAccessView a;
    a.known = true;
    a.owner = "S-root";
    a.daclPresent = true;
    a.aces = {"owner:all", "everyone:read"};
    const struct {
        const char* name;
        void (*change)(FileAccessView&);
        bool same;
    } cases[] = {
        {"as read", [](FileAccessView&) {}, true},
        {"another owner", [](FileAccessView& v) { v.owner = "S-user"; }, false},
        {"an entry fewer", [](FileAccessView& v) { v.aces.pop_back(); }, false},
        {"an entry more", [](FileAccessView& v) { v.aces.push_back("operators:write"); }, false},
        {"the entries in another order", [](FileAccessView& v) { std::swap(v.aces[0], v.aces[1]); }, false},
        {"protected from the folder's", [](FileAccessView& v) { v.daclProtected = true; }, false},
        {"no DACL", [](FileAccessView& v) { v.daclPresent = false; }, false},
        {"not known", [](FileAccessView& v) { v.known = false; }, false},
    };
    for (const auto& c : cases) {
        FileAccessView b = a;
        c.change(b);
        EXPECT_EQ(SameAccess(a, b), c.same) << c.name;
    }
    // Two views with equal fields still do not match while their access is unknown, so permissions
    // that could not be read do not count as equal.
    FileAccessView unknown;
    EXPECT_FALSE(SameAccess(unknown, unknown));
}

TEST(StagedCopyOwner, TheIdInTheToolsOwnNamesOnly) {
    const struct {
        const wchar_t* name;
        // 0 means the name is not a staged copy of this file. The number must fit 32 bits: cut to
        // that size, 12345678901 would become 3755744309 and point at an unrelated process.
        DWORD pid;
    } cases[] = {
        {L"settings.ini.sorelune-1234.tmp", 1234},
        {L"settings.ini.sorelune-1234-before.tmp", 1234},
        {L"settings.ini.sorelune-1234-load.tmp", 1234},
        {L"SETTINGS.INI.Sorelune-8.TMP", 8},
        {L"settings.ini.sorelune-4294967295.tmp", 4294967295u},
        {L"settings.ini.sorelune-4294967296.tmp", 0},  // no process id is that large
        {L"settings.ini.sorelune-12345678901.tmp", 0},
        {L"settings.ini.sorelune-.tmp", 0},
        {L"settings.ini.sorelune-12a.tmp", 0},
        {L"settings.ini.sorelune-12.tmp.bak", 0},
        {L"settings.ini.sorelune-12-after.tmp", 0},
        {L"corvanta.ini.sorelune-12.tmp", 0},  // another file's
        {L"xsettings.ini.sorelune-12.tmp", 0},
        {L"settings.ini", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(StagedCopyOwner(c.name, L"settings.ini"), c.pid) << c.name;
}

}  // namespace
}  // namespace sorelune
