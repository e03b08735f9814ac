// Whatever the two INI files hold, the real exe starts, shows what the
// platform's reader returns, and a confirm writes the seven keys while
// everything else in the files stays as the reader saw it.
#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/confirm_fixture.h"
#include "tests/support/files.h"
#include "tests/support/hostile_ini.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

const char* const kFiles[] = {"settings.ini", "corvanta.ini"};

// The byte-order mark a file starts with, if any: the encoding the platform reads it in.
std::string BomOf(const std::string& bytes) {
    for (const char* bom : {kUtf8Bom, kUtf16Bom}) {
        if (bytes.compare(0, std::char_traits<char>::length(bom), bom) == 0) return bom;
    }
    return std::string();
}

// A file's text as the platform reads it.
std::wstring DecodedText(const std::string& bytes) {
    const std::string bom = BomOf(bytes);
    const std::string body = bytes.substr(bom.size());
    if (bom == kUtf16Bom) return std::wstring(reinterpret_cast<const wchar_t*>(body.data()), body.size() / 2);
    const UINT codePage = bom.empty() ? CP_ACP : CP_UTF8;
    if (body.empty()) return std::wstring();
    const int size = MultiByteToWideChar(codePage, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, body.data(), static_cast<int>(body.size()), &text[0], size);
    return text;
}

// The file's lines as the platform takes them: any line end, each line cut
// at a NUL and trimmed, empty ones dropped.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    const std::wstring text = DecodedText(bytes);
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", begin);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(begin, end - begin);
        line = line.substr(0, line.find(L'\0'));
        const auto blank = [](wchar_t c) { return std::iswspace(c) || c == 0x1A; };
        std::size_t first = 0, last = line.size();
        while (first < last && blank(line[first])) ++first;
        while (last > first && blank(line[last - 1])) --last;
        if (last > first) lines.push_back(Narrow(line.substr(first, last - first)));
        begin = end + 1;
    }
    return lines;
}

// The NUL-separated list a profile call fills in, as texts.
std::vector<std::string> ListOf(const std::vector<char>& buffer, DWORD length) {
    std::vector<std::string> items;
    for (DWORD i = 0; i < length;) {
        const std::string item(&buffer[i]);
        if (item.empty()) break;
        items.push_back(item);
        i += static_cast<DWORD>(item.size()) + 1;
    }
    return items;
}

// The tool's key that `entry` ("key=value" or a line without '=') of `file` is, if any.
const char* WrittenKeyOf(const char* file, const std::string& entry) {
    const std::string key = entry.substr(0, entry.find('='));
    for (const ShownKey& shown : kShownKeys) {
        if (lstrcmpiA(shown.file, file) == 0 && lstrcmpiA(shown.key, key.c_str()) == 0) return shown.key;
    }
    return nullptr;
}

// Everything in a file besides the seven keys, as the platform's reader
// sees it: every entry of every section, the keys before the first section
// included, and the comment lines. Of the tool's keys, the first in section
// "settings" is the one the reader returns and the writer replaces; any
// further one is content like all else.
std::multiset<std::string> ContentOf(const char* file) {
    static std::vector<char> buffer(std::size_t{8} << 20);
    const std::string path = InstallPath(file);
    const DWORD namesLength =
        GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    std::vector<std::string> sections = {""};
    for (const std::string& name : ListOf(buffer, namesLength)) {
        bool seen = false;
        for (const std::string& other : sections) seen = seen || lstrcmpiA(other.c_str(), name.c_str()) == 0;
        if (!seen) sections.push_back(name);
    }
    std::multiset<std::string> content;
    for (const std::string& section : sections) {
        const DWORD length =
            GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
        std::set<std::string> replaced;
        for (const std::string& entry : ListOf(buffer, length)) {
            const char* key = WrittenKeyOf(file, entry);
            if (key && lstrcmpiA(section.c_str(), "settings") == 0 && replaced.insert(key).second) continue;
            // Blanks at an end are no content: those just before a NUL stay in
            // what the reader returns until the writer cuts the line there.
            const std::size_t end = entry.find_last_not_of(" \t\n\v\f\r\x1A");
            content.insert("[" + section + "] " + entry.substr(0, end + 1));
        }
    }
    for (const std::string& line : LinesOf(ReadInstallFile(file))) {
        if (line[0] == ';') content.insert(line);
    }
    return content;
}

// What one side holds that the other lacks, shortened: empty when they match.
std::string Difference(const std::multiset<std::string>& before, const std::multiset<std::string>& after) {
    std::string report;
    const auto add = [&](const char* what, const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
        std::multiset<std::string> rest = a;
        for (const std::string& item : b) {
            const auto found = rest.find(item);
            if (found != rest.end()) rest.erase(found);
        }
        for (const std::string& item : rest) report += std::string(what) + item.substr(0, 80) + "\n";
    };
    add("lost: ", before, after);
    add("added: ", after, before);
    return report;
}

class HostileTest : public ConfirmFixture {
protected:
    // What the reader returns for each of the seven keys, before the tool runs.
    static std::vector<std::string> ReaderValues() {
        std::vector<std::string> values;
        for (const ShownKey& shown : kShownKeys) values.push_back(ValueIn(shown.file, shown.key, ""));
        return values;
    }

    void ExpectShown(const std::vector<std::string>& values) const {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const ShownKey& shown = kShownKeys[i];
            if (shown.isFlag) {
                EXPECT_EQ(IsCheckedBox(Control(shown.control)), values[i] == "1") << shown.key;
            } else {
                const std::string text = TextOf(Control(shown.control));
                EXPECT_EQ(text.size(), values[i].size()) << shown.key;
                EXPECT_TRUE(text == values[i]) << shown.key << ": " << text.substr(0, 80);
            }
        }
    }
};

TEST_F(HostileTest, ShowsWhatThePlatformReadsAndKeepsTheRestOfTheFiles) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        ResetInstallDir();
        if (c.settingsIni) WriteInstallFile("settings.ini", *c.settingsIni);
        if (c.corvantaIni) WriteInstallFile("corvanta.ini", *c.corvantaIni);
        std::vector<std::string> values = ReaderValues();
        std::multiset<std::string> before[2];
        std::string bom[2];
        for (int f = 0; f < 2; ++f) {
            before[f] = ContentOf(kFiles[f]);
            bom[f] = BomOf(ReadInstallFile(kFiles[f]));
        }

        Start();
        ExpectShown(values);
        if (!c.typedAtEnd.empty()) {
            // The focus starts in the storage path; the box takes input past any length.
            PressKey(VK_END);
            TypeText(c.typedAtEnd);
            values[0] += Narrow(c.typedAtEnd);
            // A box this long is read whole only once every typed character is in.
            HWND path = Control(IDC_EDIT_COPY_PATH);
            EXPECT_TRUE(WaitUntil([&] { return TextLengthOf(path) >= values[0].size() && TextOf(path) == values[0]; }));
        }
        HWND box = Confirm();
        ExpectSuccessBox(box);
        DismissMessageBox(box);
        DismissNotStartedWarning();  // no main program is installed here
        ExpectExitZero();

        for (std::size_t i = 0; i < values.size(); ++i) {
            const ShownKey& shown = kShownKeys[i];
            const std::string saved = ValueIn(shown.file, shown.key);
            const std::string expected = !shown.isFlag ? values[i] : values[i] == "1" ? "1" : "0";
            EXPECT_EQ(saved.size(), expected.size()) << shown.key;
            EXPECT_TRUE(saved == expected) << shown.key << ": " << saved.substr(0, 80);
        }
        EXPECT_EQ(StrayFiles(), std::vector<std::string>());
        for (int f = 0; f < 2; ++f) {
            const std::string after = ReadInstallFile(kFiles[f]);
            EXPECT_EQ(Difference(before[f], ContentOf(kFiles[f])), "") << kFiles[f];
            EXPECT_EQ(BomOf(after), bom[f]) << kFiles[f] << " changed its encoding";
            const std::vector<std::string> lines = LinesOf(after);
            std::multiset<std::string> left(lines.begin(), lines.end());
            for (const std::string& kept : c.keptLines[f]) {
                const auto found = left.find(kept);
                EXPECT_TRUE(found != left.end()) << kFiles[f] << " lost: " << kept;
                if (found != left.end()) left.erase(found);
            }
        }
        tool_.reset();
    }
}

TEST_F(HostileTest, InstallDirBeingAFileIsReportedAsAFailedSave) {
    const std::string folder = InstallPath().substr(0, InstallPath().size() - 1);
    RemoveTree(InstallPath());
    const std::string bytes = "[settings]\r\nCopyPath=not a folder\r\n";
    ASSERT_TRUE(WriteFileBytes(folder, bytes));

    Start();
    ExpectShown(std::vector<std::string>(kShownKeyCount));
    HWND box = Confirm();
    ExpectFailureBox(box, Gbk(kSaveFailedText) + "\r\n" +
                              FailureLine(InstallPath("settings.ini"), ERROR_PATH_NOT_FOUND) + "\r\n" +
                              FailureLine(InstallPath("corvanta.ini"), ERROR_PATH_NOT_FOUND));
    DismissMessageBox(box);
    ExpectStillOpen();
    PostMessageA(tool_->window(), WM_CLOSE, 0, 0);
    ExpectExitZero();
    EXPECT_EQ(ReadFileBytes(folder), bytes);
    ResetInstallDir();
}

}  // namespace
}  // namespace sorelune::e2e
