// SaveSettings on a throwaway folder, through the real file and profile functions.
#include "settings_store/settings_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>

#include "base/code_page.h"
#include "base/unique_handle.h"
#include "file_commit/found_file.h"
#include "file_commit/journal_format.h"
#include "file_commit/leftovers.h"
#include "file_commit/profile_value.h"
#include "file_commit/recovery.h"
#include "file_commit/save_lock.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "tests/support/per_setting.h"

namespace sorelune {
namespace {

const char kSettingsText[] =
    "; main program\r\n[upload]\r\nServer=10.0.0.5\r\n[settings]\r\nCopyPath=D:\\old\r\nKeepDays=30\r\n"
    "DevLogFlag=1\r\n[network]\r\nPort=9000\r\n";
const char kCorvantaText[] = "[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=0\r\n";

using Values = std::array<std::optional<std::string>, kSettingCount>;

// Every control changed by the operator to `values`: each is written.
SettingEdits Edits(const Values& values) {
    SettingEdits edits;
    for (std::size_t i = 0; i < kSettingCount; ++i) edits[i] = {"", true, values[i]};
    return edits;
}

// In the order of the key table: CopyPath, ReserveSpace, CopyParalls, DevCount, AutoOverlay, HuntPortFlag, DevLogFlag.
Values NewValues() { return PerSetting<std::optional<std::string>>({"D:\\new", "60", "2", "4", "0", "1", "0"}); }

// What a save's journal records of a file as a cut-off left it at `path`:
// where it holds the bytes after, the file they were put into, with the
// save's mark as its time; else the original they were read from.
JournalEntry AsLeft(JournalEntry entry, const std::string& path) {
    const UniqueHandle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    EXPECT_TRUE(GetFileInformationByHandle(file.get(), &info)) << path;
    FileStamp now;
    now.volume = info.dwVolumeSerialNumber;
    now.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    now.lastWrite = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    if (ReadFileBytes(path) == entry.after) {
        entry.put = now;
        entry.was = {now.volume, now.index + 1, now.lastWrite - 1};  // renamed over another file
    } else {
        entry.was = now;
        entry.put = {now.volume, now.index, now.lastWrite + 1};
    }
    return entry;
}

class SettingsSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("settings.ini", kSettingsText);
        folder.Write("corvanta.ini", kCorvantaText);
    }
    std::string Bytes(const char* file) const { return ReadFileBytes(folder.path() + file); }
    // Every file in the folder: staged copies must not outlive a save.
    std::vector<std::string> Files() const { return FilesMatching(folder.path() + "*"); }
    // A program that holds a lock on all of `path` until it is ended.
    static UniqueHandle LockedByAnotherProgram(const std::string& path) {
        const std::string exe = EnvironmentValue("LOCKER_EXE");
        EXPECT_FALSE(exe.empty()) << "LOCKER_EXE is not set";
        std::string commandLine = "\"" + exe + "\" \"" + path + "\" 60";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info)) {
            ADD_FAILURE() << "the locker did not start";
            return UniqueHandle();
        }
        UniqueHandle process(info.hProcess);
        UniqueHandle thread(info.hThread);
        for (int i = 0; i < 1000 && !FileExists(path + ".locked"); ++i) {
            if (WaitForSingleObject(process.get(), 10) == WAIT_OBJECT_0) break;
        }
        EXPECT_TRUE(FileExists(path + ".locked")) << "the locker took no lock";
        return process;
    }
    void ExpectUntouched() const {
        EXPECT_EQ(Bytes("settings.ini"), kSettingsText);
        EXPECT_EQ(Bytes("corvanta.ini"), kCorvantaText);
    }

    TempFolder folder;
    SettingsStore store{folder.path()};
};

TEST_F(SettingsSaveTest, SavesTheSevenKeysIntoTheirFilesAndKeepsTheRest) {
    const SaveAnswer answer = SaveSettings(store, Edits(NewValues()), {});
    EXPECT_TRUE(answer.saved());
    const struct {
        const char* file;
        const char* key;
        const char* value;
    } expected[] = {
        {"settings.ini", "CopyPath", "D:\\new"}, {"settings.ini", "ReserveSpace", "60"},
        {"settings.ini", "CopyParalls", "2"},    {"settings.ini", "DevLogFlag", "0"},
        {"corvanta.ini", "DevCount", "4"},       {"corvanta.ini", "AutoOverlay", "0"},
        {"corvanta.ini", "HuntPortFlag", "1"},   {"settings.ini", "KeepDays", "30"},
    };
    for (const auto& e : expected) EXPECT_EQ(store.ReadSetting(e.file, e.key), e.value) << e.key;
    const std::string settings = Bytes("settings.ini");
    for (const char* line : {"; main program", "Server=10.0.0.5", "Port=9000"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

TEST_F(SettingsSaveTest, AKeyOnlyAnotherProgramChangedKeepsWhatItHoldsNow) {
    // The window loaded the fixture; the operator changed ReserveSpace and
    // DevCount; meanwhile another program changed CopyPath and DevCount in
    // one file, AutoOverlay in the other, and removed HuntPortFlag.
    SettingEdits edits = {{{"D:\\old", false, "D:\\old"},
                           {"", true, "60"},
                           {"", false, ""},
                           {"8", true, "4"},
                           {"1", false, "1"},
                           {"0", false, "0"},
                           {"1", false, "1"}}};
    folder.Write("settings.ini", std::string(kSettingsText).replace(std::string(kSettingsText).find("D:\\old"), 6,
                                                                    "E:\\theirs"));
    folder.Write("corvanta.ini", "[settings]\r\nDevCount=16\r\nAutoOverlay=0\r\n");
    ASSERT_TRUE(SaveSettings(store, edits, {}).saved());
    const struct {
        const char* file;
        const char* key;
        const char* value;
    } expected[] = {
        {"settings.ini", "CopyPath", "E:\\theirs"},  // theirs alone
        {"settings.ini", "ReserveSpace", "60"},      // the operator's alone
        {"settings.ini", "CopyParalls", ""},         // nobody's: the window's, as before
        {"settings.ini", "DevLogFlag", "1"},
        {"settings.ini", "KeepDays", "30"},
        {"corvanta.ini", "DevCount", "4"},           // both: the operator's
        {"corvanta.ini", "AutoOverlay", "0"},        // theirs, a flag
        {"corvanta.ini", "HuntPortFlag", "<none>"},  // theirs: removed
    };
    for (const auto& e : expected) {
        char value[64];
        GetPrivateProfileStringA("settings", e.key, "<none>", value, sizeof(value), (folder.path() + e.file).c_str());
        EXPECT_STREQ(value, e.value) << e.key;
    }
}

TEST_F(SettingsSaveTest, ASaveWaitsForTheTurnOfAnotherWindowsSave) {
    // Another window's save, played by a thread that holds the save lock until told.
    struct Other {
        UniqueHandle holding{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        UniqueHandle letGo{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        static DWORD WINAPI Run(void* self) {
            Other& other = *static_cast<Other*>(self);
            const SaveLock lock(0);
            if (lock.taken()) SetEvent(other.holding.get());
            WaitForSingleObject(other.letGo.get(), 30000);
            return 0;
        }
    } other;
    UniqueHandle thread(CreateThread(nullptr, 0, &Other::Run, &other, 0, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(other.holding.get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(SaveLock(50).taken());

    // A second thread lets the save lock go a moment after the save began to wait.
    struct Release {
        static DWORD WINAPI Run(void* event) {
            Sleep(200);
            SetEvent(static_cast<HANDLE>(event));
            return 0;
        }
    };
    UniqueHandle releaser(CreateThread(nullptr, 0, &Release::Run, other.letGo.get(), 0, nullptr));
    ASSERT_TRUE(releaser);
    EXPECT_TRUE(SaveSettings(store, Edits(NewValues()), {}).saved());
    // The save could not have begun before the other let go.
    EXPECT_EQ(WaitForSingleObject(other.letGo.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "D:\\new");
    WaitForSingleObject(thread.get(), 10000);
    WaitForSingleObject(releaser.get(), 10000);
}

TEST_F(SettingsSaveTest, TheJournalIsOnTheDiskBeforeAnOriginalChangesAndGoesWithTheCommit) {
    std::vector<SavePoint> points;
    const SaveAnswer answer = SaveSettings(store, Edits(NewValues()), {}, {}, [&](SavePoint point, const char*) {
        points.push_back(point);
        if (point != SavePoint::JournalWritten) return;
        EXPECT_EQ(FilesMatching(folder.path() + "sorelune-*.journal").size(), 1u);
        ExpectUntouched();
    });
    EXPECT_TRUE(answer.saved());
    EXPECT_EQ(points, (std::vector<SavePoint>{SavePoint::JournalWritten, SavePoint::BeforePutting, SavePoint::Renamed,
                                              SavePoint::Put, SavePoint::BeforePutting, SavePoint::Renamed,
                                              SavePoint::Put, SavePoint::BothPut}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

TEST_F(SettingsSaveTest, ASaveThatWasCutOffIsUndoneByTheNextStartOrSave) {
    const std::string settingsNew = "[settings]\r\nCopyPath=D:\\a much longer new path\r\n";
    const std::string corvantaNew = std::string(kCorvantaText) + "Tail=" + std::string(40, 't') + "\r\n";
    const std::string changedByAnother = std::string(kSettingsText) + "Other=1\r\n";
    // No process has this id: a run that was ended in the middle of its save.
    const std::string journal = folder.path() + "sorelune-4294967292.journal";
    // The journal of the save, as it records the files a cut-off left.
    const auto whole = [&] {
        return EncodeJournal({AsLeft({"settings.ini", true, SaveMethod::Rename, kSettingsText, settingsNew},
                                     folder.path() + "settings.ini"),
                              AsLeft({"corvanta.ini", true, SaveMethod::InPlace, kCorvantaText, corvantaNew},
                                     folder.path() + "corvanta.ini")},
                             FinalPathOfFolder(Widen(folder.path())));
    };
    const auto cut = [&] { return whole().substr(0, whole().size() - 3); };
    const auto damaged = [&] { return whole().substr(0, 40) + "X" + whole().substr(41); };
    const struct {
        const char* name;
        std::function<std::string()> journal;
        std::string settingsNow, corvantaNow;  // as the cut-off save left them
        std::string settingsAfter, corvantaAfter;
    } cases[] = {
        {"after the first was renamed over, the room of the second taken", whole, settingsNew,
         corvantaNew.substr(0, sizeof(kCorvantaText) + 9), kSettingsText, kCorvantaText},
        {"both in place, the journal not yet gone", whole, settingsNew, corvantaNew, settingsNew, corvantaNew},
        {"one changed by another program since", whole, changedByAnother, corvantaNew, changedByAnother,
         kCorvantaText},
        {"the journal cut off while it was written", cut, settingsNew, corvantaNew, settingsNew, corvantaNew},
        {"a byte of the journal damaged, its lengths as written", damaged, settingsNew, corvantaNew, settingsNew,
         corvantaNew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("settings.ini", c.settingsNow);
        folder.Write("corvanta.ini", c.corvantaNow);
        ASSERT_TRUE(WriteFileBytes(journal, c.journal()));
        folder.Write("settings.ini.sorelune-4294967292.tmp", "a copy it left");
        RecoverAndTidy(store.Files(), Widen(folder.path()));
        EXPECT_EQ(Bytes("settings.ini"), c.settingsAfter);
        EXPECT_EQ(Bytes("corvanta.ini"), c.corvantaAfter);
        EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
    }
    // A save recovers first, then saves.
    folder.Write("settings.ini", settingsNew);
    folder.Write("corvanta.ini", kCorvantaText);
    ASSERT_TRUE(WriteFileBytes(journal, whole()));
    EXPECT_TRUE(SaveSettings(store, Edits({"D:\\x", "", "", "", "0", "0", "0"}), {}).saved());
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "KeepDays"), "30");
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "D:\\x");
    EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

// However many whole journals there are, a file that another program keeps
// open for writing is waited for once: the recovery gives up on all of them
// after about a second and leaves them for the next, rather than a second
// for each.
TEST_F(SettingsSaveTest, ARecoveryWaitsForAHeldFileOnceForAllItsJournals) {
    const std::string settingsNew = "[settings]\r\nCopyPath=D:\\new\r\n";
    folder.Write("settings.ini", settingsNew);
    // Cut off after settings.ini was renamed over, before corvanta.ini changed.
    const std::string whole = EncodeJournal(
        {AsLeft({"settings.ini", true, SaveMethod::Rename, kSettingsText, settingsNew}, folder.path() + "settings.ini"),
         AsLeft({"corvanta.ini", true, SaveMethod::Rename, kCorvantaText, "[settings]\r\n"}, folder.path() + "corvanta.ini")},
        FinalPathOfFolder(Widen(folder.path())));
    std::vector<std::string> journals;
    for (unsigned i = 0; i < 6; ++i) {
        journals.push_back(folder.path() + "sorelune-" + std::to_string(4294967292u - 4 * i) + ".journal");
        ASSERT_TRUE(WriteFileBytes(journals.back(), whole));
    }
    {
        const UniqueHandle writer(CreateFileA((folder.path() + "settings.ini").c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(writer);
        const DWORD start = GetTickCount();
        RecoverAndTidy(store.Files(), Widen(folder.path()));
        // Six waits would take six seconds at the least.
        EXPECT_LT(GetTickCount() - start, 4000u);
    }
    EXPECT_EQ(Bytes("settings.ini"), settingsNew);
    for (const std::string& journal : journals) EXPECT_TRUE(FileExists(journal)) << journal;
    RecoverAndTidy(store.Files(), Widen(folder.path()));
    EXPECT_EQ(Bytes("settings.ini"), kSettingsText);
    EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

// Bytes as loaded, values as loaded: only where the file holds exactly
// the bytes the load read its values from does the save take them without
// the reader. The reader here would say otherwise, so each case tells
// which it was.
TEST_F(SettingsSaveTest, AValueIsTakenAsLoadedOnlyFromTheBytesItWasLoadedFrom) {
    const std::string now = "[settings]\r\nCopyPath=as read now\r\n";
    const std::string reader = folder.Write("reader.ini", now);
    const std::string section = "settings";
    std::string oneByte = now;
    oneByte[oneByte.size() - 3] = 'X';
    std::string sameLength = now;
    std::reverse(sameLength.begin(), sameLength.end());
    const struct {
        const char* name;
        std::optional<std::string> loaded;
        bool existsNow;
        const char* stored;
    } cases[] = {
        {"equal bytes", now, true, "as loaded"},
        {"one byte different", oneByte, true, "as read now"},
        {"the same length, other content", sameLength, true, "as read now"},
        {"one byte more", now + " ", true, "as read now"},
        {"absent at the load (or read as it was then), there now", std::nullopt, true, "as read now"},
        {"there at the load, absent now", now, false, ""},
    };
    const SettingEdit edit = {"as loaded", false, "window"};
    const std::string none;  // FileNow keeps a reference to the bytes
    for (const auto& c : cases) {
        const FileNow fileNow(c.existsNow, c.existsNow ? now : none, reader, section);
        const std::optional<LoadedFile> loaded =
            c.loaded ? std::optional<LoadedFile>(LoadedFile{*c.loaded, {}}) : std::nullopt;
        EXPECT_EQ(StoredValueNow(edit, loaded, fileNow, "CopyPath"), c.stored) << c.name;
    }
    // Through a save: the bytes as loaded, with a stored value the window
    // loaded that the reader would not give now, so the key counts as
    // unchanged and takes the window's value; one byte off, the reader's
    // value stands and the key keeps what it holds.
    for (const bool asLoaded : {true, false}) {
        SCOPED_TRACE(asLoaded ? "as loaded" : "one byte off");
        folder.Write("settings.ini", kSettingsText);
        folder.Write("corvanta.ini", kCorvantaText);
        SettingEdits edits = PerSetting<SettingEdit>({{"D:\\old", false, "D:\\old"},
                                                      {"", false, ""},
                                                      {"", false, ""},
                                                      {"9", false, "12"},  // stored as 8, loaded as 9
                                                      {"1", false, "1"},
                                                      {"0", false, "0"},
                                                      {"1", false, "1"}});
        std::string corvanta = kCorvantaText;
        if (!asLoaded) corvanta.back() = ' ';
        // With the reader's listing of [settings] in those bytes, as the load has it.
        const auto listed = [&](const char* file) {
            return ReadProfileSection(Widen(folder.path() + file), L"settings", 4096);
        };
        const LoadedFiles loaded = {LoadedFile{kSettingsText, listed("settings.ini")},
                                    LoadedFile{corvanta, listed("corvanta.ini")}};
        ASSERT_TRUE(SaveSettings(store, edits, {}, loaded).saved());
        EXPECT_EQ(store.ReadSetting(kCorvantaIni, "DevCount"), asLoaded ? "12" : "8");
    }
}

TEST_F(SettingsSaveTest, CreatesMissingFiles) {
    DeleteFileA((folder.path() + "settings.ini").c_str());
    DeleteFileA((folder.path() + "corvanta.ini").c_str());
    EXPECT_TRUE(SaveSettings(store, Edits(PerSetting<std::optional<std::string>>({"", "", "", "", "0", "0", "0"})), {}).saved());
    EXPECT_NE(Bytes("settings.ini").find("CopyPath="), std::string::npos);
    EXPECT_EQ(store.ReadSetting(kCorvantaIni, "AutoOverlay"), "0");
    EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

TEST_F(SettingsSaveTest, WritesNothingForAValueItCannotHoldOrAFileThatWasNotRead) {
    Values values = NewValues();
    values[IndexOf(SettingKey::CopyPath)].reset();
    values[IndexOf(SettingKey::DevCount)].reset();
    SaveAnswer answer = SaveSettings(store, Edits(values), {});
    EXPECT_EQ(answer.unsavable, (std::vector<SettingKey>{SettingKey::CopyPath, SettingKey::DevCount}));
    EXPECT_TRUE(answer.files.empty());
    ExpectUntouched();

    answer = SaveSettings(store, Edits(NewValues()), {kCorvantaIni});
    ASSERT_EQ(answer.files.size(), 1u);
    EXPECT_EQ(answer.files[0].path, store.PathOf(kCorvantaIni));
    EXPECT_TRUE(answer.files[0].unreadAtLoad);
    ExpectUntouched();
    EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

TEST_F(SettingsSaveTest, BothFilesOrNeither) {
    const std::string corvanta = folder.path() + "corvanta.ini";
    const struct {
        const char* name;
        void (*cause)(const std::string& path);
        void (*mend)(const std::string& path);
        DWORD error;
    } cases[] = {
        {"a folder where the file should be",
         [](const std::string& p) {
             DeleteFileA(p.c_str());
             CreateDirectoryA(p.c_str(), nullptr);
         },
         [](const std::string& p) {
             RemoveDirectoryA(p.c_str());
             WriteFileBytes(p, kCorvantaText);
         },
         ERROR_ACCESS_DENIED},
        {"a read-only file", [](const std::string& p) { SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_READONLY); },
         [](const std::string& p) { SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL); }, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.cause(corvanta);
        const SaveAnswer answer = SaveSettings(store, Edits(NewValues()), {});
        ASSERT_EQ(answer.files.size(), 1u);
        EXPECT_EQ(answer.files[0].path, corvanta);
        EXPECT_EQ(answer.files[0].error, c.error);
        EXPECT_FALSE(answer.files[0].unreadAtLoad);
        EXPECT_EQ(Bytes("settings.ini"), kSettingsText);
        c.mend(corvanta);
        EXPECT_EQ(Bytes("corvanta.ini"), kCorvantaText);
        EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
    }
}

TEST_F(SettingsSaveTest, AnOrdinaryFileIsReplacedByItsCheckedCopy) {
    const std::uint64_t before = FileIndexOf(folder.path() + "settings.ini");
    EXPECT_TRUE(SaveSettings(store, Edits(NewValues()), {}).saved());
    EXPECT_NE(FileIndexOf(folder.path() + "settings.ini"), before);
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "D:\\new");
}

TEST_F(SettingsSaveTest, AFileHeldOpenByAnotherProgramIsWrittenInPlaceOrLeftAsItWas) {
    const struct {
        const char* name;
        DWORD access;
        DWORD share;
        bool saved;
    } cases[] = {
        // A backup or indexing program: the file may be written; one that
        // does not share deleting refuses the rename, and it is written in place.
        {"a reader sharing everything", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
        {"a reader sharing reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        // Another writer, or one that lets nobody write: nothing may change.
        {"a writer sharing everything", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
        {"a reader sharing reading only", GENERIC_READ, FILE_SHARE_READ, false},
        {"a reader sharing nothing", GENERIC_READ, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string corvanta = folder.path() + "corvanta.ini";
        const std::uint64_t before = FileIndexOf(corvanta);
        HANDLE held = CreateFileA(corvanta.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const SaveAnswer answer = SaveSettings(store, Edits(NewValues()), {});
        CloseHandle(held);
        if (c.saved) {
            EXPECT_TRUE(answer.saved());
            if (!(c.share & FILE_SHARE_DELETE)) {
                EXPECT_EQ(FileIndexOf(corvanta), before);
            }
            EXPECT_EQ(store.ReadSetting(kCorvantaIni, "HuntPortFlag"), "1");
            EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "D:\\new");
        } else {
            ASSERT_EQ(answer.files.size(), 1u);
            EXPECT_EQ(answer.files[0].path, corvanta);
            EXPECT_EQ(answer.files[0].error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            ExpectUntouched();
        }
        EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
        EXPECT_EQ(StagedInTemp(GetCurrentProcessId()), std::vector<std::string>());
    }
}

TEST_F(SettingsSaveTest, AFileWithASecondNameStaysOneFile) {
    const std::string second = folder.path() + "second-name.ini";
    ASSERT_TRUE(CreateHardLinkA(second.c_str(), (folder.path() + "settings.ini").c_str(), nullptr));
    EXPECT_TRUE(SaveSettings(store, Edits(NewValues()), {}).saved());
    EXPECT_EQ(ReadFileBytes(second), Bytes("settings.ini"));
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "D:\\new");
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "KeepDays"), "30");
    EXPECT_EQ(StagedInTemp(GetCurrentProcessId()), std::vector<std::string>());
}

TEST_F(SettingsSaveTest, CopiesLeftByRunsThatWereEndedAreRemovedAndNothingElse) {
    // No process has this id: it was a run that was ended in the middle of a save.
    const std::string gone = ".sorelune-4294967292";
    const char* left[] = {"settings.ini.sorelune-4294967292.tmp", "corvanta.ini.sorelune-4294967292-before.tmp",
                          "CORVANTA.INI.SORELUNE-4294967292.TMP"};
    const char* kept[] = {"settings.ini.sorelune-42x.tmp", "other.ini.sorelune-4294967292.tmp",
                          "settings.ini.sorelune-4294967292.tmp.bak", "settings.ini.sorelune-.tmp"};
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    for (const char* name : left) {
        folder.Write(name, "[settings]\r\nCopyPath=stale\r\n");
        SetFileAttributesA((folder.path() + name).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    for (const char* name : kept) folder.Write(name, "mine");
    // In the temporary folder, a copy lives in its run's own folder.
    const std::string runFolder = std::string(temp) + "sorelune-4294967292-0";
    ASSERT_TRUE(CreateDirectoryA(runFolder.c_str(), nullptr));
    const std::string inTemp = runFolder + "\\settings.ini" + gone + ".tmp";
    ASSERT_TRUE(WriteFileBytes(inTemp, "stale"));

    EXPECT_TRUE(SaveSettings(store, Edits(NewValues()), {}).saved());
    std::vector<std::string> expected = {"corvanta.ini", "settings.ini"};
    expected.insert(expected.end(), std::begin(kept), std::end(kept));
    std::vector<std::string> files = Files();
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    EXPECT_FALSE(FileExists(inTemp));
    EXPECT_EQ(GetFileAttributesA(runFolder.c_str()), INVALID_FILE_ATTRIBUTES) << "the ended run's folder stayed";
    RemoveDirectoryA(runFolder.c_str());
}

TEST_F(SettingsSaveTest, WhenTheSecondFileFailsTheFirstIsPutBackAsItWas) {
    // Just as corvanta.ini would be renamed over, after settings.ini was put
    // in place (renamed over as an ordinary file, or written over in place as
    // one with a second name), another program opens its checked copy and
    // shares nothing: neither the rename nor a copy made again can be had.
    for (const bool settingsInPlace : {false, true}) {
        SCOPED_TRACE(settingsInPlace ? "settings.ini written in place" : "settings.ini renamed over");
        SetUp();
        const std::string second = folder.path() + "settings.ini.second-name";
        if (settingsInPlace) {
            ASSERT_TRUE(CreateHardLinkA(second.c_str(), (folder.path() + "settings.ini").c_str(), nullptr));
        }
        const std::uint64_t index = FileIndexOf(folder.path() + "settings.ini");
        const std::string copy = folder.path() + StagedNameOf(kCorvantaIni);
        UniqueHandle held;
        const SaveAnswer answer = SaveSettings(store, Edits(NewValues()), {}, {}, [&](SavePoint point, const char* file) {
            if (point != SavePoint::BeforePutting || std::string(file) != kCorvantaIni) return;
            EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "D:\\new");  // already new
            held.reset(CreateFileA(copy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            EXPECT_TRUE(held);
        });
        held.reset();
        DeleteFileA(copy.c_str());
        ASSERT_EQ(answer.files.size(), 1u);
        EXPECT_EQ(answer.files[0].path, store.PathOf(kCorvantaIni));
        EXPECT_NE(answer.files[0].error, 0u);
        ExpectUntouched();
        if (settingsInPlace) {
            // Put back the way it was put in place: the same file, both names.
            EXPECT_EQ(FileIndexOf(folder.path() + "settings.ini"), index);
            EXPECT_EQ(ReadFileBytes(second), kSettingsText);
            DeleteFileA(second.c_str());
        }
        EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
        EXPECT_EQ(StagedInTemp(GetCurrentProcessId()), std::vector<std::string>());
    }
}

TEST_F(SettingsSaveTest, AValueThatDoesNotReadBackAsWrittenIsCaught) {
    // A line break would make a key of its own: the copy does not hold what was written.
    Values values = NewValues();
    values[IndexOf(SettingKey::CopyPath)] = "D:\\x\r\nAutoOverlay=1";
    const SaveAnswer answer = SaveSettings(store, Edits(values), {});
    ASSERT_EQ(answer.files.size(), 1u);
    EXPECT_EQ(answer.files[0].path, store.PathOf(kSettingsIni));
    EXPECT_EQ(answer.files[0].error, 0u);
    ExpectUntouched();
    EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

TEST_F(SettingsSaveTest, ACopyLeftUnderItsStagedNameNeitherBlocksNorCounts) {
    const std::string stale = folder.Write(StagedNameOf(kSettingsIni).c_str(), "[settings]\r\nCopyPath=stale\r\n");
    SetFileAttributesA(stale.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(SaveSettings(store, Edits(NewValues()), {}).saved());
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "D:\\new");
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "KeepDays"), "30");
    EXPECT_EQ(Files(), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

}  // namespace
}  // namespace sorelune
