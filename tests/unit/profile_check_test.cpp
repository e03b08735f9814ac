// Telling whether a staged INI file kept what its original held.
#include "file_commit/profile_check.h"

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
    EXPECT_EQ(ProfileLines(text), (std::vector<std::wstring>{L"; one", L"[s]", L";two", L"k=v ; not a comment",
                                                             L"# three", L";four", L";"}));
    EXPECT_EQ(CommentLines(ProfileLines(text)),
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
        const wchar_t* original;  // empty also for a missing one
        const wchar_t* staged;
        bool whole;
    } cases[] = {
        {L"k=30\r\n", L"k=31\r\n", true},
        {L"k=30\r\n", L"k=31\r", false},  // the last byte cut
        {L"k=30\r\n", L"k=31", false},
        {L"k=30\n", L"k=31\r", true},      // a line end there, though not the same one
        {L"k=30\r", L"k=31\r\n", true},
        {L"k=30", L"k=31\r\n", true},      // nothing to lose at the end
        {L"k=30", L"k=31", true},
        {L"", L"[settings]\r\nk=1\r\n", true},
        {L"", L"[settings]\r\nk=1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EndsWhole(c.original, c.staged), c.whole) << c.original << " / " << c.staged;
    }
}

TEST(ProfileText, DistinctSectionsAsTheReaderTellsThemApart) {
    EXPECT_EQ(DistinctSections({L"Settings", L"upload", L"SETTINGS", L"Upload"}),
              (std::vector<std::wstring>{L"", L"settings", L"upload"}));
    EXPECT_EQ(DistinctSections({}), std::vector<std::wstring>{L""});
}

TEST(ProfileText, DiffersOnlyInSectionLineForLine) {
    const std::wstring original = L"; top\r\nloose=1\r\n[upload]\r\nServer=x\r\n[settings]\r\nCopyPath=a\r\n[net]\r\nPort=1\r\n";
    const struct {
        const char* name;
        const wchar_t* original;
        const wchar_t* staged;
        bool only;
    } cases[] = {
        {"only [settings] changed", original.c_str(),
         L"; top\r\nloose=1\r\n[upload]\r\nServer=x\r\n[settings]\r\nCopyPath=b\r\nDevLogFlag=1\r\n[net]\r\nPort=1\r\n",
         true},
        {"line ends, blanks and blank lines aside", original.c_str(),
         L"; top\nloose=1\n\n[upload]\n  Server=x  \n[settings]\nCopyPath=b\n[net]\nPort=1", true},
        {"a value in another section", original.c_str(),
         L"; top\r\nloose=1\r\n[upload]\r\nServer=y\r\n[settings]\r\nCopyPath=b\r\n[net]\r\nPort=1\r\n", false},
        {"reformatted elsewhere", original.c_str(),
         L"; top\r\nloose=1\r\n[upload]\r\nServer = x\r\n[settings]\r\nCopyPath=b\r\n[net]\r\nPort=1\r\n", false},
        {"the last section lost", original.c_str(),
         L"; top\r\nloose=1\r\n[upload]\r\nServer=x\r\n[settings]\r\nCopyPath=b\r\n", false},
        {"a comment before any section lost", original.c_str(),
         L"loose=1\r\n[upload]\r\nServer=x\r\n[settings]\r\nCopyPath=b\r\n[net]\r\nPort=1\r\n", false},
        {"[settings] added at the end", L"[upload]\r\nServer=x\r\n",
         L"[upload]\r\nServer=x\r\n[Settings]\r\nCopyPath=b\r\n", true},
        {"[settings] added elsewhere", L"[upload]\r\nServer=x\r\n",
         L"[settings]\r\nCopyPath=b\r\n[upload]\r\nServer=x\r\n", false},
        {"a second [settings] changed", L"[settings]\r\nCopyPath=a\r\n[settings]\r\nCopyPath=c\r\n",
         L"[settings]\r\nCopyPath=b\r\n[settings]\r\nCopyPath=d\r\n", false},
        {"a second [settings] kept", L"[settings]\r\nCopyPath=a\r\n[settings]\r\nCopyPath=c\r\n",
         L"[settings]\r\nCopyPath=b\r\n[settings]\r\nCopyPath=c\r\n", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiffersOnlyInSection(ProfileLines(c.original), ProfileLines(c.staged), L"settings"), c.only) << c.name;
    }
}

TEST(KeepsTheSections, TheSameOnesAndTheOneTheWriterAdds) {
    const std::vector<std::wstring> original = {L"upload", L"Settings", L"net"};
    EXPECT_TRUE(KeepsTheSections(original, {L"upload", L"settings", L"NET"}, L"settings"));
    EXPECT_FALSE(KeepsTheSections(original, {L"upload", L"settings"}, L"settings"));
    EXPECT_FALSE(KeepsTheSections(original, {L"upload", L"settings", L"net", L"extra"}, L"settings"));
    EXPECT_TRUE(KeepsTheSections({L"upload"}, {L"upload", L"settings"}, L"settings"));
    EXPECT_FALSE(KeepsTheSections({L"upload"}, {L"upload"}, L"settings"));
    EXPECT_TRUE(KeepsTheSections({}, {L"settings"}, L"settings"));
}

// The original: a comment, keys before any section, [settings] with one
// key of the tool's and one of the main program's, and a section after it.
ProfileView Original() {
    ProfileView view;
    view.entries = {{L"", {L"loose=1"}},
                    {L"settings", {L"CopyPath=D:\\old", L"KeepDays=30"}},
                    {L"upload", {L"Server=10.0.0.5", L"bare line"}}};
    view.comments = {L"; main program"};
    return view;
}

TEST(KeepsTheEntries, HoldsOnlyWhenEverythingButTheWrittenKeysIsThere) {
    const std::vector<WrittenValue> written = {{L"CopyPath", L"D:\\new"}, {L"DevLogFlag", L"1"}};
    const struct {
        const char* name;
        void (*change)(ProfileView&);
        bool holds;
    } cases[] = {
        {"written keys replaced and added",
         [](ProfileView& v) { v.entries[1].second = {L"CopyPath=D:\\new", L"KeepDays=30", L"DevLogFlag=1"}; }, true},
        {"the writer's reformatting",
         [](ProfileView& v) { v.entries[1].second = {L"copypath = \"D:\\new\"", L"KeepDays = \"30\"", L"devlogflag=1"}; },
         true},
        {"a written key missing", [](ProfileView& v) { v.entries[1].second = {L"CopyPath=D:\\new", L"KeepDays=30"}; },
         false},
        {"a written value cut",
         [](ProfileView& v) { v.entries[1].second = {L"CopyPath=D:\\ne", L"KeepDays=30", L"DevLogFlag=1"}; }, false},
        {"a value of the main program's cut",
         [](ProfileView& v) { v.entries[1].second = {L"CopyPath=D:\\new", L"KeepDays=3", L"DevLogFlag=1"}; }, false},
        {"a line without '=' lost",
         [](ProfileView& v) {
             v.entries[1].second = {L"CopyPath=D:\\new", L"KeepDays=30", L"DevLogFlag=1"};
             v.entries[2].second = {L"Server=10.0.0.5"};
         },
         false},
        {"a key before any section lost",
         [](ProfileView& v) {
             v.entries[0].second.clear();
             v.entries[1].second = {L"CopyPath=D:\\new", L"KeepDays=30", L"DevLogFlag=1"};
         },
         false},
        {"an entry that was never there",
         [](ProfileView& v) {
             v.entries[1].second = {L"CopyPath=D:\\new", L"KeepDays=30", L"DevLogFlag=1", L"AutoOverlay=1"};
         },
         false},
        {"a comment lost",
         [](ProfileView& v) {
             v.entries[1].second = {L"CopyPath=D:\\new", L"KeepDays=30", L"DevLogFlag=1"};
             v.comments.clear();
         },
         false},
        {"[settings] not read at all",
         [](ProfileView& v) { v.entries.erase(v.entries.begin() + 1); }, false},
    };
    for (const auto& c : cases) {
        ProfileView staged = Original();
        c.change(staged);
        EXPECT_EQ(KeepsTheEntries(Original(), staged, L"settings", written), c.holds) << c.name;
    }
}

TEST(KeepsTheEntries, ANewFileHoldsTheWrittenKeysAndNothingElse) {
    const std::vector<WrittenValue> written = {{L"DevCount", L""}, {L"AutoOverlay", L"0"}};
    ProfileView staged;
    staged.entries = {{L"settings", {L"DevCount=", L"AutoOverlay=0"}}};
    EXPECT_TRUE(KeepsTheEntries(ProfileView(), staged, L"settings", written));
    staged.entries[0].second.pop_back();
    EXPECT_FALSE(KeepsTheEntries(ProfileView(), staged, L"settings", written));
    EXPECT_FALSE(KeepsTheEntries(ProfileView(), ProfileView(), L"settings", written));
}

}  // namespace
}  // namespace sorelune
