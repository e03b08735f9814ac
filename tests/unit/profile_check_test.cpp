// Telling whether a staged INI file kept what its original held.
#include "settings_store/profile_check.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

TEST(ProfileText, ReaderFormDropsWhatTheReaderDoesNotShow) {
    const struct {
        const wchar_t* value;
        const wchar_t* form;
    } cases[] = {
        {L"D:\\data", L"D:\\data"}, {L"  pad \t", L"pad"},   {L"\"quoted\"", L"quoted"}, {L"' single '", L" single "},
        {L"\"open", L"\"open"},     {L"\"", L"\""},          {L"", L""},                 {L"a \"b\"", L"a \"b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ReaderForm(c.value), c.form) << c.value;
}

TEST(ProfileText, CommentLinesWhateverTheLineEnds) {
    using namespace std::string_literals;  // a NUL inside
    const std::wstring text = L"; one\r\n[s]\r\n  ;two  \rk=v ; not a comment\n# three\n;four\0tail\n\n;"s;
    EXPECT_EQ(CommentLines(text),
              (std::vector<std::wstring>{L"; one", L";two", L"# three", L";four", L";"}));
}

TEST(ProfileText, DecodesByByteOrderMark) {
    using namespace std::string_literals;  // UTF-16 holds NULs
    EXPECT_EQ(DecodeProfileText("\xFF\xFE" "a\0\x47\x96"s), L"a\u9647");
    EXPECT_EQ(DecodeProfileText("\xFE\xFF\0a\x96\x47"s), L"a\u9647");
    EXPECT_EQ(DecodeProfileText("\xEF\xBB\xBF" "a\xE9\x99\x87"), L"a\u9647");
    EXPECT_EQ(DecodeProfileText("a\xB2\xC9"), L"a\u91c7");  // GBK, the ANSI code page
    EXPECT_EQ(DecodeProfileText(""), L"");
}

TEST(ProfileText, SplitsAListOfNames) {
    EXPECT_EQ(SplitNulList(std::wstring(L"one\0two\0", 8)), (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_EQ(SplitNulList(std::wstring(L"one\0\0", 5)), (std::vector<std::wstring>{L"one"}));
    EXPECT_EQ(SplitNulList(L""), std::vector<std::wstring>());
}

TEST(ProfileText, EndsWholeWhenNoLineEndWasLost) {
    const struct {
        const wchar_t* original;
        bool hadOriginal;
        const wchar_t* staged;
        bool whole;
    } cases[] = {
        {L"k=30\r\n", true, L"k=31\r\n", true},
        {L"k=30\r\n", true, L"k=31\r", false},  // the last byte cut
        {L"k=30\r\n", true, L"k=31", false},
        {L"k=30\n", true, L"k=31\r", true},      // a line end there, though not the same one
        {L"k=30\r", true, L"k=31\r\n", true},
        {L"k=30", true, L"k=31\r\n", true},      // nothing to lose at the end
        {L"k=30", true, L"k=31", true},
        {L"", false, L"[settings]\r\nk=1\r\n", true},
        {L"", false, L"[settings]\r\nk=1", false},
        {L"", true, L"[settings]\r\nk=1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EndsWhole(c.original, c.hadOriginal, c.staged), c.whole) << c.original << " / " << c.staged;
    }
}

// The original: a comment, keys before any section, [settings] with one
// key of the tool's and one of the main program's, and a section after it.
ProfileView Original() {
    ProfileView view;
    view.sections = {L"settings", L"upload"};
    view.entries = {{L"", {L"loose=1"}},
                    {L"settings", {L"CopyPath=D:\\old", L"KeepDays=30"}},
                    {L"upload", {L"Server=10.0.0.5", L"bare line"}}};
    view.comments = {L"; main program"};
    return view;
}

TEST(KeepsTheRest, HoldsOnlyWhenEverythingButTheWrittenKeysIsThere) {
    const std::vector<std::wstring> written = {L"CopyPath", L"DevLogFlag"};
    const struct {
        const char* name;
        void (*change)(ProfileView&);
        bool holds;
    } cases[] = {
        {"written keys replaced and added",
         [](ProfileView& v) { v.entries[1].second = {L"CopyPath=D:\\new", L"KeepDays=30", L"DevLogFlag=1"}; }, true},
        {"the writer's reformatting",
         [](ProfileView& v) {
             v.sections = {L"Settings", L"UPLOAD"};
             v.entries[1].second = {L"copypath=x", L"KeepDays = \"30\"", L"devlogflag="};
         },
         true},
        {"a written key missing", [](ProfileView& v) { v.entries[1].second = {L"CopyPath=x", L"KeepDays=30"}; }, false},
        {"a value of the main program's cut",
         [](ProfileView& v) { v.entries[1].second = {L"CopyPath=x", L"KeepDays=3", L"DevLogFlag=0"}; }, false},
        {"a section lost",
         [](ProfileView& v) {
             v.sections = {L"settings"};
             v.entries.pop_back();
             v.entries[1].second = {L"CopyPath=x", L"KeepDays=30", L"DevLogFlag=0"};
         },
         false},
        {"a line without '=' lost",
         [](ProfileView& v) {
             v.entries[1].second = {L"CopyPath=x", L"KeepDays=30", L"DevLogFlag=0"};
             v.entries[2].second = {L"Server=10.0.0.5"};
         },
         false},
        {"a key before any section lost",
         [](ProfileView& v) {
             v.entries[0].second.clear();
             v.entries[1].second = {L"CopyPath=x", L"KeepDays=30", L"DevLogFlag=0"};
         },
         false},
        {"an entry that was never there",
         [](ProfileView& v) { v.entries[1].second = {L"CopyPath=x", L"KeepDays=30", L"DevLogFlag=0", L"AutoOverlay=1"}; },
         false},
        {"a comment lost",
         [](ProfileView& v) {
             v.entries[1].second = {L"CopyPath=x", L"KeepDays=30", L"DevLogFlag=0"};
             v.comments.clear();
         },
         false},
    };
    for (const auto& c : cases) {
        ProfileView staged = Original();
        c.change(staged);
        EXPECT_EQ(KeepsTheRest(Original(), staged, L"settings", written), c.holds) << c.name;
    }
}

TEST(KeepsTheRest, ANewFileHoldsTheWrittenKeysAndNothingElse) {
    ProfileView staged;
    staged.sections = {L"settings"};
    staged.entries = {{L"", {}}, {L"settings", {L"DevCount=", L"AutoOverlay=0"}}};
    EXPECT_TRUE(KeepsTheRest(ProfileView(), staged, L"settings", {L"DevCount", L"AutoOverlay"}));
    staged.entries[1].second.pop_back();
    EXPECT_FALSE(KeepsTheRest(ProfileView(), staged, L"settings", {L"DevCount", L"AutoOverlay"}));
    EXPECT_FALSE(KeepsTheRest(ProfileView(), ProfileView(), L"settings", {L"DevCount"}));
}

}  // namespace
}  // namespace sorelune
