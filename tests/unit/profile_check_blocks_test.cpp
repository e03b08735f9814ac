// The check's line test told from the [settings] blocks alone gives the
// verdict of the test over the whole texts, on every hostile file.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "base/code_page.h"
#include "file_commit/profile_check.h"
#include "settings_store/settings_store.h"
#include "tests/support/files.h"
#include "tests/support/hostile_ini.h"

namespace sorelune {
namespace {

// What the check makes of the comments: the copy keeps every one of the original's.
bool KeepsComments(std::vector<std::wstring> original, std::vector<std::wstring> staged) {
    std::sort(original.begin(), original.end());
    std::sort(staged.begin(), staged.end());
    return std::includes(staged.begin(), staged.end(), original.begin(), original.end());
}

// The same verdicts as the whole test; whether it was told quick.
bool ExpectSameVerdict(const std::string& original, const std::string& staged, const std::string& what) {
    const std::wstring before = DecodeProfileText(original);
    const std::wstring after = DecodeProfileText(staged);
    const LineVerdict verdict = TestLines(before, after, L"settings");
    const std::vector<std::wstring> beforeLines = ProfileLines(before);
    const std::vector<std::wstring> afterLines = ProfileLines(after);
    EXPECT_EQ(verdict.onlyInSection, DiffersOnlyInSection(beforeLines, afterLines, L"settings")) << what;
    EXPECT_EQ(KeepsComments(verdict.originalComments, verdict.stagedComments),
              KeepsComments(CommentLines(beforeLines), CommentLines(afterLines)))
        << what;
    return verdict.quick;
}

// `bytes` with the keys of a save written into it, as a save stages it.
std::string Written(const std::string& bytes, const TempFolder& folder) {
    const std::string path = folder.Write("staged.ini", bytes);
    const std::pair<const char*, const char*> writes[] = {{"CopyPath", "D:\\new"}, {"ReserveSpace", "77"},
                                                          {"CopyParalls", "3"},      {"DevCount", "9"},
                                                          {"AutoOverlay", "1"},      {"HuntPortFlag", "0"},
                                                          {"DevLogFlag", "1"}};
    for (const auto& [key, value] : writes) EXPECT_TRUE(SettingsStore::WriteSettingAt(Widen(path), key, value));
    return ReadFileBytes(path);
}

TEST(LineTest, GivesTheWholeTestsVerdictOnEveryHostileFile) {
    const TempFolder folder;
    int quick = 0;
    for (const HostileCase& c : HostileCases()) {
        for (const std::optional<std::string>& file : {c.settingsIni, c.corvantaIni}) {
            if (!file) continue;
            const std::string staged = Written(*file, folder);
            const std::string name = c.name;
            // The writer's copy, and copies that lost or changed something
            // before, in or after [settings].
            std::string changedFirst = staged;
            changedFirst[0] = changedFirst[0] == 'q' ? 'r' : 'q';
            std::string changedLast = staged;
            changedLast.back() = changedLast.back() == 'q' ? 'r' : 'q';
            const std::size_t header = staged.find("[settings]");
            std::string headerRenamed = staged;
            if (header != std::string::npos) headerRenamed[header + 1] = 'S';
            const std::string variants[][2] = {
                {"the writer's copy", staged},
                {"no change", *file},
                {"the first byte changed", changedFirst},
                {"the last byte changed", changedLast},
                {"the last byte cut", staged.substr(0, staged.size() - 1)},
                {"half of it cut", staged.substr(0, staged.size() / 2)},
                {"a section added at the end", staged + "\r\n[extra]\r\nk=v\r\n"},
                {"a comment added at the start", "; new\r\n" + staged},
                {"[settings] in other case", headerRenamed},
                {"empty", ""},
            };
            for (const auto& variant : variants) {
                quick += ExpectSameVerdict(*file, variant[1], name + ": " + variant[0]) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(quick, 0);  // not every verdict fell back to the whole test
}

TEST(LineTest, WhereTheSettingsBlockLiesOrRepeats) {
    using namespace std::string_literals;  // a NUL inside
    const struct {
        const char* name;
        std::string original;
        std::string staged;
        bool quick;  // told from the blocks alone
    } cases[] = {
        {"at the very end", "[a]\r\nk=1\r\n[settings]\r\nCopyPath=a\r\n", "[a]\r\nk=1\r\n[settings]\r\nCopyPath=b\r\n",
         true},
        {"at the very end, no line end", "[a]\r\nk=1\r\n[settings]\r\nCopyPath=a",
         "[a]\r\nk=1\r\n[settings]\r\nCopyPath=b\r\n", true},
        {"at the very start", "[settings]\r\nCopyPath=a\r\n[a]\r\nk=1\r\n", "[settings]\r\nCopyPath=b\r\n[a]\r\nk=1\r\n",
         true},
        {"missing, added at the end", "[a]\r\nk=1\r\n", "[a]\r\nk=1\r\n[settings]\r\nCopyPath=b\r\n", true},
        {"missing, added after a last line without its end", "[a]\r\nk=1", "[a]\r\nk=1\r\n[settings]\r\nCopyPath=b\r\n",
         false},
        {"missing, added before the rest", "[a]\r\nk=1\r\n", "[settings]\r\nCopyPath=b\r\n[a]\r\nk=1\r\n", false},
        {"missing in the copy", "[settings]\r\nCopyPath=a\r\n", "[a]\r\nk=1\r\n", false},
        {"a second one kept", "[settings]\r\nCopyPath=a\r\n[settings]\r\nCopyPath=c\r\n",
         "[settings]\r\nCopyPath=b\r\n[settings]\r\nCopyPath=c\r\n", true},
        {"a second one changed", "[settings]\r\nCopyPath=a\r\n[settings]\r\nCopyPath=c\r\n",
         "[settings]\r\nCopyPath=b\r\n[settings]\r\nCopyPath=d\r\n", false},
        {"the header with blanks and in other case", "[a]\r\n  [SETTINGS] \t\r\nCopyPath=a\r\n[b]\r\n",
         "[a]\r\n  [SETTINGS] \t\r\nCopyPath=b\r\n[b]\r\n", true},
        {"a header with more on its line is another block", "[settings] ;x\r\nCopyPath=a\r\n[settings]\r\nk=1\r\n",
         "[settings] ;x\r\nCopyPath=a\r\n[settings]\r\nk=2\r\n", true},
        {"a NUL before the header's bracket", "a\0[settings]\r\nk=1\r\n"s,
         "a\0[settings]\r\nk=1\r\n[settings]\r\nk=2\r\n"s, true},
        {"blank lines and line ends outside differ", "[a]\r\nk=1\r\n\r\n[settings]\r\nCopyPath=a\r\n",
         "[a]\nk=1\n[settings]\r\nCopyPath=b\r\n", false},
        {"a comment in the block lost", "[settings]\r\n; keep\r\nCopyPath=a\r\n[a]\r\n", "[settings]\r\nCopyPath=b\r\n[a]\r\n",
         true},
        {"CR-only line ends", "; c\r[settings]\rCopyPath=a\r[o]\rK=v\r", "; c\r[settings]\rCopyPath=b\r[o]\rK=v\r", true},
        {"both empty", "", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpectSameVerdict(c.original, c.staged, c.name), c.quick) << c.name;
    }
}

}  // namespace
}  // namespace sorelune
