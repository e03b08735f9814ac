// A key's value taken from the reader's listing of its section gives what
// the reader's own lookup of the key gives, on every hostile file and on
// files made to tell the two apart; where it cannot be told, it is not taken.
#include <gtest/gtest.h>

#include "base/code_page.h"
#include "file_commit/profile_check.h"
#include "file_commit/profile_value.h"
#include "settings_store/setting_keys.h"
#include "tests/support/files.h"
#include "tests/support/hostile_ini.h"

namespace sorelune {
namespace {

// For each of the seven keys: the value the listing tells, checked against
// the reader's lookup. How many it told.
int ExpectListingAsLookup(const TempFolder& folder, const std::string& bytes, const std::string& what) {
    const std::string path = folder.Write("listed.ini", bytes);
    const std::vector<std::wstring> listed =
        bytes.empty() ? std::vector<std::wstring>() : ReadProfileSection(Widen(path), L"settings", bytes.size() + 16);
    int told = 0;
    for (const SettingInfo& setting : kSettings) {
        if (!AtMostOneHeader(bytes, kSection)) break;
        const std::optional<std::string> value = ValueFromListing(listed, setting.key);
        if (!value) continue;
        ++told;
        EXPECT_EQ(*value, ReadProfileValue(path, kSection, setting.key)) << what << ": " << setting.key;
    }
    return told;
}

TEST(ValueFromListing, GivesWhatTheReadersLookupGivesOnEveryHostileFile) {
    const TempFolder folder;
    int told = 0;
    for (const HostileCase& c : HostileCases()) {
        for (const std::optional<std::string>& file : {c.settingsIni, c.corvantaIni}) {
            if (file) told += ExpectListingAsLookup(folder, *file, c.name);
        }
    }
    EXPECT_GT(told, 0);
}

TEST(ValueFromListing, TellsOnlyWhatTheListingTellsForCertain) {
    using namespace std::string_literals;  // a NUL inside
    const struct {
        const char* name;
        std::string bytes;
        const char* key;
        std::optional<std::string> told;  // nothing: the reader is asked
        // The reader may list the entry as written or tidied ("k=v" for
        // "k = v"): told or not, then, as long as it is what the lookup gives.
        bool eitherWay = false;
    } cases[] = {
        {"a plain value", "[settings]\r\nDevCount=8\r\n", "DevCount", "8"},
        {"in other case", "[SETTINGS]\r\ndevcount=8\r\n", "DevCount", "8"},
        {"an empty value", "[settings]\r\nDevCount=\r\n", "DevCount", ""},
        {"no such key", "[settings]\r\nOther=1\r\n", "DevCount", ""},
        {"no such section", "[other]\r\nDevCount=1\r\n", "DevCount", ""},
        {"an empty file", "", "DevCount", ""},
        {"blanks inside the value", "[settings]\r\nCopyPath=D:\\a b\r\n", "CopyPath", "D:\\a b"},
        {"blanks around '='", "[settings]\r\nDevCount = 8\r\n", "DevCount", std::nullopt, true},
        {"quoted", "[settings]\r\nCopyPath=\"D:\\x\"\r\n", "CopyPath", std::nullopt, true},
        {"one quote", "[settings]\r\nCopyPath='D:\\x\r\n", "CopyPath", std::nullopt},
        {"the key twice", "[settings]\r\nDevCount=1\r\nDevCount=2\r\n", "DevCount", std::nullopt},
        {"the key twice in other case", "[settings]\r\nDevCount=1\r\nDEVCOUNT=2\r\n", "DevCount", std::nullopt},
        {"a second [settings]", "[settings]\r\nDevCount=1\r\n[Settings]\r\nDevCount=2\r\n", "DevCount", std::nullopt},
        {"a line that may be a second header", "[settings]\r\nDevCount=1\r\n[ settings ]\r\n", "DevCount",
         std::nullopt},
        {"a key outside ASCII", "[settings]\r\n\xB2\xC9=1\r\nDevCount=3\r\n", "DevCount", std::nullopt},
        {"a value in GBK", "[settings]\r\nCopyPath=D:\\\xB2\xC9\r\n", "CopyPath", "D:\\\xB2\xC9"},
        {"ending in an ideographic space", "[settings]\r\nCopyPath=D:\\\xB2\xC9\xA1\xA1\r\n", "CopyPath", std::nullopt,
         true},
        {"a byte the code page cannot read", "[settings]\r\nCopyPath=D:\\a\x81\r\n", "CopyPath", std::nullopt},
        {"a question mark", "[settings]\r\nCopyPath=D:\\a?\r\n", "CopyPath", std::nullopt},
        {"a line of the key without '='", "[settings]\r\nDevCount\r\n", "DevCount", std::nullopt},
        {"UTF-16", "\xFF\xFE[\0s\0]\0"s, "DevCount", std::nullopt},
    };
    const TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.Write("case.ini", c.bytes);
        const std::vector<std::wstring> listed =
            c.bytes.empty() ? std::vector<std::wstring>() : ReadProfileSection(Widen(path), L"settings", 4096);
        const std::optional<std::string> told =
            AtMostOneHeader(c.bytes, kSection) ? ValueFromListing(listed, c.key) : std::nullopt;
        if (!c.eitherWay) {
            EXPECT_EQ(told, c.told) << c.name;
        }
        if (told) {
            EXPECT_EQ(*told, ReadProfileValue(path, kSection, c.key)) << c.name;
        }
    }
}

}  // namespace
}  // namespace sorelune
