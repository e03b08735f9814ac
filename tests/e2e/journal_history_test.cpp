// A journal speaks only for the save that wrote it, in its own folder and
// at its own moment: a journal stuck since a cut-off save never undoes a
// later save, one of another install folder is never applied here, and a
// finished save's journal put back after a later save changes nothing. A
// file that a cut-off save left half written is never left so, even once
// another program has written into it since, nor one that a power cut
// left torn at some of its sectors. cut_save.exe runs the real
// save and ends itself at the chosen point, or keeps a copy of its journal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/confirm_fixture.h"
#include "tests/support/files.h"
#include "tests/support/torn_bytes.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

constexpr char kOwnPrefix[] = "jh-";  // the test's own files in InstallDir
constexpr char kOtherInstall[] = "C:\\other-install\\";

// settings.ini as the main program writes it, with sections after
// [settings]; [notes] padded to about `padTo` bytes.
std::string SettingsIni(const char* copyPath = "D:\\CorvantaData\\copy", std::size_t padTo = 0) {
    std::string text = "; written by the main program\r\n[settings]\r\nCopyPath=" + std::string(copyPath) +
                       "\r\nReserveSpace=50\r\nCopyParalls=4\r\nDevLogFlag=1\r\nKeepDays=30\r\n[notes]\r\nPad=";
    text += std::string(padTo > text.size() ? padTo - text.size() : 1, 'p');
    return text + "\r\n[log]\r\nLevel=2\r\n[tail]\r\nLast=the end\r\n";
}
constexpr char kCorvantaIni[] = "[ports]\r\nCOM1=on\r\n[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=1\r\n";

// In the order of kShownKeys: the fixtures' values, those of cut_save.exe's
// first set, and of its second (corvanta.ini's back as before the first).
const char* const kBefore[] = {"D:\\CorvantaData\\copy", "50", "4", "1", "8", "1", "1"};
const char* const kFirst[] = {"D:\\cut\\new path", "70", "9", "0", "16", "0", "0"};
const char* const kSecond[] = {"D:\\cut\\new path", "70", "9", "0", "8", "1", "1"};

std::string TempPath() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

std::string JournalName(DWORD pid) { return "sorelune-" + std::to_string(pid) + ".journal"; }

std::vector<std::string> Journals() { return sorelune::Journals(InstallPath()); }

// What a row made outside InstallDir, taken away again on every path.
struct Leftovers {
    Leftovers() = default;
    Leftovers(const Leftovers&) = delete;
    Leftovers& operator=(const Leftovers&) = delete;
    ~Leftovers() {
        for (const std::string& path : files) DeleteFileA(path.c_str());
        for (const std::string& folder : folders) RemoveTree(folder);
    }
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// (second name, file): a second name of each INI file in `folder`, so that a save writes both over in place.
using SecondNames = std::vector<std::pair<std::string, std::string>>;
SecondNames GiveSecondNames(const std::string& folder, bool corvantaToo = true) {
    SecondNames names;
    for (const char* file : {"settings.ini", "corvanta.ini"}) {
        if (!corvantaToo && file == std::string("corvanta.ini")) continue;
        const std::string second = folder + kOwnPrefix + file;
        EXPECT_TRUE(CreateHardLinkA(second.c_str(), (folder + file).c_str(), nullptr)) << second;
        names.emplace_back(second, folder + file);
    }
    return names;
}
void ExpectStillSecondNames(const SecondNames& names) {
    for (const auto& [second, file] : names) {
        EXPECT_EQ(FileIndexOf(second), FileIndexOf(file)) << second << " is no longer a name of " << file;
    }
}

void ExpectStored(const ShownValues& values) {
    for (std::size_t i = 0; i < kShownKeyCount; ++i) {
        EXPECT_EQ(ValueIn(kShownKeys[i].file, kShownKeys[i].key), values[i]) << kShownKeys[i].key;
    }
}

class JournalHistoryTest : public ConfirmFixture {
public:
    void TearDown() override {
        tool_.reset();
        standIns_.EndAll();
    }

    // cut_save.exe with `arguments`, run to its end, which must be `code`
    // (9: cut off at the point named). Its journal's name in the
    // temporary folder is taken away with `left`.
    static void RunCutSave(const std::string& arguments, DWORD code, DWORD* pid, Leftovers* left) {
        const UniqueHandle cut = StartHelper("CUT_SAVE_EXE", arguments, pid);
        ASSERT_TRUE(cut);
        left->files.push_back(TempPath() + JournalName(*pid));
        left->files.push_back(TempPath() + JournalName(*pid) + ".new");
        ASSERT_EQ(WaitForSingleObject(cut.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD exit = 0;
        GetExitCodeProcess(cut.get(), &exit);
        ASSERT_EQ(exit, code) << "cut_save.exe " << arguments;
    }

    void ExpectShown(const ShownValues& values) const {
        for (std::size_t i = 0; i < kShownKeyCount; ++i) EXPECT_EQ(ShownValue(*tool_, kShownKeys[i]), values[i]) << kShownKeys[i].key;
    }

    // A start that shows `values` and is closed without a save.
    void StartAndClose(const ShownValues& values) {
        ASSERT_NE(Start(), nullptr);
        ExpectShown(values);
        PostMessageW(tool_->window(), WM_CLOSE, 0, 0);
        ExpectExitZero();
        tool_.reset();
    }
};

TEST_F(JournalHistoryTest, AJournalStuckSinceACutOffSaveNeverUndoesALaterSave) {
    const struct {
        const char* name;
        std::string copyPath;  // typed by the operator, in ASCII
        std::string devCount;
    } rows[] = {
        {"the operator types values of neither side", "E:\\operator", "24"},
        // settings.ini then holds the cut-off save's new values, corvanta.ini its old ones.
        {"the operator types back the values the cut-off save left", "D:\\cut\\new path", "8"},
    };
    for (const bool inPlace : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (inPlace ? ", in place" : ", renamed"));
            ResetInstallDir();
            Leftovers left;
            WriteInstallFile("settings.ini", SettingsIni());
            WriteInstallFile("corvanta.ini", kCorvantaIni);
            const SecondNames names = inPlace ? GiveSecondNames(InstallPath()) : SecondNames();
            DWORD cutPid = 0;
            ASSERT_NO_FATAL_FAILURE(RunCutSave("first", 9, &cutPid, &left));
            // The main program changes in both files a key the save changed: no side can be told.
            ASSERT_TRUE(WritePrivateProfileStringA("settings", "CopyPath", "E:\\main", InstallPath("settings.ini").c_str()));
            ASSERT_TRUE(WritePrivateProfileStringA("settings", "DevCount", "12", InstallPath("corvanta.ini").c_str()));
            const std::string settingsNow = ReadInstallFile("settings.ini");
            const std::string corvantaNow = ReadInstallFile("corvanta.ini");

            const char* const written[] = {"E:\\main", "70", "9", "0", "12", "1", "1"};
            ASSERT_NO_FATAL_FAILURE(StartAndClose(written));
            EXPECT_EQ(ReadInstallFile("settings.ini"), settingsNow);
            EXPECT_EQ(ReadInstallFile("corvanta.ini"), corvantaNow);
            EXPECT_EQ(Journals().size(), 1u) << "no side can be told: the journal stays";

            ASSERT_NE(Start(), nullptr);
            // The focus starts in the storage path; the port count comes next.
            PressKey(VK_END);
            PressKey(VK_HOME, /*shift=*/true);
            TypeText(std::wstring(row.copyPath.begin(), row.copyPath.end()));
            PressKey(VK_TAB);
            PressKey(VK_END);
            PressKey(VK_HOME, /*shift=*/true);
            TypeText(std::wstring(row.devCount.begin(), row.devCount.end()));
            ASSERT_TRUE(WaitUntil([&] {
                return TextOf(Control(IDC_EDIT_COPY_PATH)) == row.copyPath &&
                       TextOf(Control(IDC_EDIT_DEV_COUNT)) == row.devCount;
            }, 5000)) << TextOf(Control(IDC_EDIT_COPY_PATH)) << " / " << TextOf(Control(IDC_EDIT_DEV_COUNT));
            ConfirmSavedWithNoMainProgram();

            const char* const confirmed[] = {row.copyPath.c_str(), "70", "9", "0", row.devCount.c_str(), "1", "1"};
            ASSERT_NO_FATAL_FAILURE(StartAndClose(confirmed));
            ExpectStored(confirmed);
            for (const char* line : {"; written by the main program", "KeepDays=30", "[notes]", "[tail]", "Last=the end"}) {
                EXPECT_TRUE(HasLine("settings.ini", line)) << "settings.ini lost " << line;
            }
            EXPECT_TRUE(HasLine("corvanta.ini", "COM1=on"));
            ExpectStillSecondNames(names);
            EXPECT_EQ(Journals(), std::vector<std::string>());
        }
    }
}

TEST_F(JournalHistoryTest, AJournalOfAnotherInstallFolderIsNeverApplied) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "renamed");
        ResetInstallDir();
        Leftovers left;
        left.folders.push_back(kOtherInstall);
        RemoveTree(kOtherInstall);
        ASSERT_TRUE(CreateDirectoryA(kOtherInstall, nullptr));
        const std::string other = kOtherInstall;
        ASSERT_TRUE(WriteFileBytes(other + "settings.ini", SettingsIni()));
        ASSERT_TRUE(WriteFileBytes(other + "corvanta.ini", kCorvantaIni));
        if (inPlace) GiveSecondNames(other);
        DWORD cutPid = 0;
        // Without its closing backslash, which would quote the quote.
        ASSERT_NO_FATAL_FAILURE(RunCutSave("first in \"" + other.substr(0, other.size() - 1) + "\"", 9, &cutPid, &left));

        // Its journal, in the temporary folder under its own name, and
        // InstallDir holding exactly what the cut-off left there.
        const std::string planted = TempPath() + JournalName(cutPid);
        if (FileExists(other + JournalName(cutPid))) {
            ASSERT_TRUE(CopyFileA((other + JournalName(cutPid)).c_str(), planted.c_str(), FALSE));
        }
        ASSERT_TRUE(FileExists(planted)) << "the cut-off save left no journal";
        const std::string settingsCut = ReadFileBytes(other + "settings.ini");
        ASSERT_NE(settingsCut, SettingsIni()) << "the cut-off save changed nothing";
        WriteInstallFile("settings.ini", settingsCut);
        WriteInstallFile("corvanta.ini", ReadFileBytes(other + "corvanta.ini"));
        const std::string corvantaNow = ReadInstallFile("corvanta.ini");
        const SecondNames names = inPlace ? GiveSecondNames(InstallPath()) : SecondNames();

        const char* const shown[] = {"D:\\cut\\new path", "70", "9", "0", "8", "1", "1"};
        ASSERT_NO_FATAL_FAILURE(StartAndClose(shown));
        EXPECT_EQ(ReadInstallFile("settings.ini"), settingsCut);
        EXPECT_EQ(ReadInstallFile("corvanta.ini"), corvantaNow);
        ExpectStillSecondNames(names);
    }
}

TEST_F(JournalHistoryTest, AFinishedSavesJournalPutBackAfterALaterSaveIsNeverApplied) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "renamed");
        ResetInstallDir();
        Leftovers left;
        WriteInstallFile("settings.ini", SettingsIni());
        WriteInstallFile("corvanta.ini", kCorvantaIni);
        const SecondNames names = inPlace ? GiveSecondNames(InstallPath()) : SecondNames();
        const TempFolder kept;
        const std::string copy = kept.path() + "journal";
        DWORD firstPid = 0;
        ASSERT_NO_FATAL_FAILURE(RunCutSave("keep \"" + copy + "\"", 0, &firstPid, &left));
        const std::string journalPath = ReadFileBytes(copy + ".from");
        ASSERT_FALSE(journalPath.empty());
        ASSERT_FALSE(FileExists(journalPath)) << "the finished save left its journal";
        // Back to corvanta.ini's values before the first save: the first's journal tells that file as its old side.
        DWORD secondPid = 0;
        ASSERT_NO_FATAL_FAILURE(RunCutSave("whole second", 0, &secondPid, &left));
        const std::string settingsSaved = ReadInstallFile("settings.ini");
        const std::string corvantaSaved = ReadInstallFile("corvanta.ini");

        ASSERT_TRUE(CopyFileA(copy.c_str(), journalPath.c_str(), TRUE)) << journalPath;
        left.files.push_back(journalPath);
        ASSERT_NO_FATAL_FAILURE(StartAndClose(kSecond));
        EXPECT_EQ(ReadInstallFile("settings.ini"), settingsSaved);
        EXPECT_EQ(ReadInstallFile("corvanta.ini"), corvantaSaved);
        ExpectStillSecondNames(names);
    }
}

TEST_F(JournalHistoryTest, AFileACutOffSaveLeftHalfWrittenIsRepairedNotLeft) {
    struct Write {
        const char* section;
        const char* key;
    };
    const struct {
        const char* name;
        const char* point;
        std::size_t settingsSize;
    } cuts[] = {
        {"in the middle of writing a 3 MiB settings.ini", "piece", std::size_t{3} << 20},
        // The new CopyPath is longer than the old: the room at the end holds the new bytes' tail.
        {"after the room at the end of a small settings.ini is taken", "room", 0},
    };
    const struct {
        const char* name;
        std::vector<Write> writes;
    } others[] = {
        {"a key of its own in [settings]", {{"settings", "WrittenBy"}}},
        {"keys after the torn point and before it", {{"tail", "Seen"}, {"settings", "WrittenBy"}}},
    };
    const char* const before[] = {"D:\\c", "50", "4", "1", "8", "1", "1"};
    for (const auto& cut : cuts) {
        for (const auto& other : others) {
            for (const bool corvantaInPlace : {false, true}) {
                SCOPED_TRACE(std::string(cut.name) + ", then " + other.name + " written, corvanta.ini " +
                             (corvantaInPlace ? "in place" : "renamed"));
                ResetInstallDir();
                Leftovers left;
                const std::string settings = SettingsIni(before[0], cut.settingsSize);
                WriteInstallFile("settings.ini", settings);
                WriteInstallFile("corvanta.ini", kCorvantaIni);
                const SecondNames names = GiveSecondNames(InstallPath(), corvantaInPlace);
                DWORD cutPid = 0;
                ASSERT_NO_FATAL_FAILURE(RunCutSave(cut.point, 9, &cutPid, &left));
                EXPECT_TRUE(ReadInstallFile("settings.ini") != settings) << "the cut-off save changed nothing";
                for (const Write& write : other.writes) {
                    ASSERT_TRUE(WritePrivateProfileStringA(write.section, write.key, "main",
                                                           InstallPath("settings.ini").c_str()));
                }
                // The bytes before the save with the same keys written through the platform's writer.
                const TempFolder scratch;
                const std::string expectedPath = scratch.Write("expected.ini", settings);
                for (const Write& write : other.writes) {
                    ASSERT_TRUE(WritePrivateProfileStringA(write.section, write.key, "main", expectedPath.c_str()));
                }
                WritePrivateProfileStringA(nullptr, nullptr, nullptr, expectedPath.c_str());  // out of the writer's cache
                const std::string expected = ReadFileBytes(expectedPath);

                ASSERT_NO_FATAL_FAILURE(StartAndClose(before));
                EXPECT_TRUE(ReadInstallFile("settings.ini") == expected)
                    << "settings.ini is not its bytes before the save with the other program's keys";
                EXPECT_EQ(ReadInstallFile("corvanta.ini"), kCorvantaIni);
                ExpectStillSecondNames(names);
                EXPECT_EQ(Journals(), std::vector<std::string>());
            }
        }
    }
}

// settings.ini of about `size` bytes with numbered notes in [notes] rather
// than padding: CopyPath's new length moves bytes that differ.
std::string NumberedSettingsIni(std::size_t size) {
    std::string settings = SettingsIni(kBefore[0]);
    std::string notes;
    for (int i = 0; settings.size() + notes.size() < size; ++i) {
        notes += "Note" + std::to_string(10000 + i) + "=sett-" + std::to_string(i) + "\r\n";
    }
    return settings.insert(settings.find("Pad="), notes);
}

// Writes `bytes` over the file at `path` in place: the same file, as a disk holds it after the power came back.
void WriteInPlace(const std::string& path, const std::string& bytes) {
    const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << path;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_TRUE(SetEndOfFile(file.get()));
}

// What cut_save.exe's save writes into `file` when the folder holds
// `settings` and `corvanta`: from a whole save into a folder of its own.
std::string BytesSavedFrom(const std::string& settings, const std::string& corvanta, const char* file, Leftovers* left) {
    const std::string twin = "C:\\jh-twin\\";
    left->folders.push_back(twin);
    RemoveTree(twin);
    EXPECT_TRUE(CreateDirectoryA(twin.c_str(), nullptr));
    EXPECT_TRUE(WriteFileBytes(twin + "settings.ini", settings) && WriteFileBytes(twin + "corvanta.ini", corvanta));
    DWORD pid = 0;
    JournalHistoryTest::RunCutSave("whole in " + twin, 0, &pid, left);
    return ReadFileBytes(twin + file);
}

TEST_F(JournalHistoryTest, AFileTornAtAnySectorsByAPowerCutIsPutBackWithTheOther) {
    // corvanta.ini long enough for several sectors; DevCount 8 to 16 moves every byte after it.
    std::string corvanta = "[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=1\r\n[ports]\r\n";
    for (int port = 1; corvanta.size() < 4000; ++port) corvanta += "COM" + std::to_string(port) + "=on\r\n";
    using Reached = bool (*)(std::size_t sector, std::size_t sectors);
    const struct {
        const char* name;
        Reached reached;
        bool newSize;  // the size change on the disk, not only the old
    } tears[] = {
        {"only sector 1 of the write", [](std::size_t s, std::size_t) { return s == 1; }, false},
        {"every sector but the middle one", [](std::size_t s, std::size_t n) { return s != n / 2; }, false},
        {"every other sector", [](std::size_t s, std::size_t) { return s % 2 == 0; }, false},
        {"the new size, only sector 0 of the write", [](std::size_t s, std::size_t) { return s == 0; }, true},
    };
    const struct {
        const char* name;
        const char* file;  // the one torn
        const char* point;  // where the save was cut: the torn file about to be written, the other as it is then
        std::size_t settingsSize;
    } files[] = {
        {"settings.ini of 4 KiB, corvanta.ini as before", "settings.ini", "room", 4096},
        {"settings.ini of 1 MiB, corvanta.ini as before", "settings.ini", "room", std::size_t{1} << 20},
        {"corvanta.ini, settings.ini already new", "corvanta.ini", "first", 4096},
    };
    for (const auto& f : files) {
        const std::string settings = NumberedSettingsIni(f.settingsSize);
        const std::string& under = f.file == std::string("settings.ini") ? settings : corvanta;
        Leftovers left;
        std::string written;
        ASSERT_NO_FATAL_FAILURE(written = BytesSavedFrom(settings, corvanta, f.file, &left));
        ASSERT_TRUE(written != under);
        DWORD pid = 0;
        for (const auto& tear : tears) {
            SCOPED_TRACE(std::string(f.name) + ": " + f.file + " holds " + tear.name);
            ResetInstallDir();
            WriteInstallFile("settings.ini", settings);
            WriteInstallFile("corvanta.ini", corvanta);
            const SecondNames names = GiveSecondNames(InstallPath());  // both written over in place
            ASSERT_NO_FATAL_FAILURE(RunCutSave(f.point, 9, &pid, &left));
            const std::string torn = TornAtSectors(under, written, tear.reached, tear.newSize ? written.size() : under.size());
            ASSERT_TRUE(torn != under && torn != written);
            ASSERT_NO_FATAL_FAILURE(WriteInPlace(InstallPath(f.file), torn));

            ASSERT_NO_FATAL_FAILURE(StartAndClose(kBefore));
            EXPECT_TRUE(ReadInstallFile("settings.ini") == settings) << "settings.ini is not as before the save";
            EXPECT_TRUE(ReadInstallFile("corvanta.ini") == corvanta) << "corvanta.ini is not as before the save";
            ExpectStillSecondNames(names);
            EXPECT_EQ(Journals(), std::vector<std::string>());
        }
    }
}

// Torn at more sectors than one, then written by another program: which
// side it stands on cannot be told, so nothing moves and the journal stays.
TEST_F(JournalHistoryTest, AFileTornAtSectorsThenWrittenKeepsItsJournalAndMovesNothing) {
    const std::string settings = NumberedSettingsIni(4096);
    ResetInstallDir();
    Leftovers left;
    std::string written;
    ASSERT_NO_FATAL_FAILURE(written = BytesSavedFrom(settings, kCorvantaIni, "settings.ini", &left));
    WriteInstallFile("settings.ini", settings);
    WriteInstallFile("corvanta.ini", kCorvantaIni);
    const SecondNames names = GiveSecondNames(InstallPath());
    DWORD pid = 0;
    ASSERT_NO_FATAL_FAILURE(RunCutSave("room", 9, &pid, &left));
    const std::string corvantaCut = ReadInstallFile("corvanta.ini");
    const std::string torn = TornAtSectors(settings, written, [](std::size_t s, std::size_t) { return s == 1; }, settings.size());
    ASSERT_NO_FATAL_FAILURE(WriteInPlace(InstallPath("settings.ini"), torn));
    ASSERT_TRUE(WritePrivateProfileStringA("settings", "WrittenBy", "main", InstallPath("settings.ini").c_str()));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, InstallPath("settings.ini").c_str());
    const std::string found = ReadInstallFile("settings.ini");

    ASSERT_NE(Start(), nullptr);
    PostMessageW(tool_->window(), WM_CLOSE, 0, 0);
    ExpectExitZero();
    tool_.reset();
    EXPECT_TRUE(ReadInstallFile("settings.ini") == found) << "settings.ini was moved";
    EXPECT_TRUE(ReadInstallFile("corvanta.ini") == corvantaCut) << "corvanta.ini was moved";
    EXPECT_EQ(Journals().size(), 1u);
}

}  // namespace
}  // namespace sorelune::e2e
