// What the tool finds where its journals and staged copies live (beside the
// INI files and in the temporary folder, which every program of the user
// can write) never stops it, is never followed through a link, and never
// chooses what it writes: after each find the tool starts, shows the files'
// values, saves them, keeps every other line of both files and changes
// nothing outside them. A journal of a real cut-off save is applied only
// when its owner is the one this run's own files get. Run through
// with_rig.sh, which makes the links, owners and sparse files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "file_commit/run_folder.h"
#include "tests/e2e/confirm_fixture.h"
#include "tests/e2e/rig.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

constexpr char kSettingsIni[] =
    "; by the main program\r\n[settings]\r\nCopyPath=D:\\CorvantaData\\copy\r\nReserveSpace=50\r\n"
    "CopyParalls=4\r\nDevLogFlag=1\r\nKeepDays=30\r\n[notes]\r\nA=1\r\n";
constexpr char kCorvantaIni[] = "[ports]\r\nCOM1=on\r\n[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=0\r\n";
// The values of kShownKeys in those files, and the lines besides them.
const char* const kValues[] = {"D:\\CorvantaData\\copy", "50", "4", "1", "8", "1", "0"};
const char* const kOtherLines[][2] = {
    {"settings.ini", "; by the main program"}, {"settings.ini", "[settings]"}, {"settings.ini", "KeepDays=30"},
    {"settings.ini", "[notes]"},               {"settings.ini", "A=1"},        {"corvanta.ini", "[ports]"},
    {"corvanta.ini", "COM1=on"},               {"corvanta.ini", "[settings]"},
};

// Process ids no tool runs under here, for the names of planted files.
constexpr unsigned kPlantedPid = 7100000;

std::string TempPath() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

std::string JournalName(unsigned pid) { return "sorelune-" + std::to_string(pid) + ".journal"; }

// The owner this process's token gives what it makes, and a well-known SID, as bytes.
std::string TokenOwnerSid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return std::string();
    const UniqueHandle token(raw);
    std::vector<char> buffer(256);
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenOwner, buffer.data(), static_cast<DWORD>(buffer.size()), &size)) {
        return std::string();
    }
    TOKEN_OWNER owner;
    std::copy(buffer.data(), buffer.data() + sizeof(owner), reinterpret_cast<char*>(&owner));
    return std::string(static_cast<const char*>(owner.Owner), GetLengthSid(owner.Owner));
}

std::string SidOf(WELL_KNOWN_SID_TYPE type) {
    char sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(sid);
    return CreateWellKnownSid(type, nullptr, sid, &size) ? std::string(sid, size) : std::string();
}

// A file outside the prefix, read-only, that no find may change or remove.
std::string OutsidePath() { return EnvironmentValue("RIG_DIR") + "\\outside.ini"; }
constexpr char kOutside[] = "[settings]\r\nCopyPath=E:\\not the tool's\r\n";

// What a find planted, to check afterwards; taken away again on every path.
struct Planted {
    Planted() = default;
    Planted(const Planted&) = delete;
    Planted& operator=(const Planted&) = delete;
    ~Planted();

    std::vector<std::string> links;    // must still be links
    std::vector<std::string> folders;  // must still be there
    std::vector<std::string> names;    // second names of settings.ini, which must still be
    std::vector<std::string> gone;     // journals of this run's owner that are not whole
    std::vector<std::string> files;    // plain files
    UniqueHandle held;                 // a file another program keeps open
};

Planted::~Planted() {
    held.reset();
    for (const std::string& link : links) Rig("remove|" + link);
    for (const std::string& folder : folders) RemoveTree(folder + "\\");
    for (const std::string& path : gone) Rig("remove|" + path);
    for (const std::string& path : files) DeleteFileA(path.c_str());
    for (const std::string& path : names) DeleteFileA(path.c_str());
}

struct HostileFind {
    const char* name;
    std::function<void(Planted*)> plant;
};

void Link(Planted* planted, const std::string& link, const std::string& target) {
    Rig("link|" + link + "|" + target);
    planted->links.push_back(link);
}

std::vector<HostileFind> HostileFinds() {
    const std::string temp = TempPath();
    return {
        {"a huge sparse journal beside the files",
         [](Planted* p) {
             const std::string path = InstallPath(JournalName(kPlantedPid + 1).c_str());
             Rig("sparse|1610612736|" + path);
             p->gone.push_back(path);
         }},
        {"a huge sparse journal in the temporary folder",
         [temp](Planted* p) {
             const std::string path = temp + JournalName(kPlantedPid + 2);
             Rig("sparse|1610612736|" + path);
             p->gone.push_back(path);
         }},
        {"journal names that link to a read-only file outside, to settings.ini and to an endless device",
         [temp](Planted* p) {
             Link(p, temp + JournalName(kPlantedPid + 3), OutsidePath());
             Link(p, InstallPath(JournalName(kPlantedPid + 4).c_str()), OutsidePath());
             Link(p, temp + JournalName(kPlantedPid + 5), InstallPath("settings.ini"));
             Link(p, temp + JournalName(kPlantedPid + 6), "Z:\\dev\\zero");
         }},
        {"staged copies' names that link to corvanta.ini and to a file outside",
         [temp](Planted* p) {
             Link(p, temp + "corvanta.ini.sorelune-" + std::to_string(kPlantedPid + 7) + ".tmp",
                  InstallPath("corvanta.ini"));
             Link(p, InstallPath(("settings.ini.sorelune-" + std::to_string(kPlantedPid + 8) + ".tmp").c_str()),
                  OutsidePath());
         }},
        {"directories named as a journal and as a staged copy",
         [temp](Planted* p) {
             for (const std::string& folder :
                  {temp + JournalName(kPlantedPid + 9), InstallPath(JournalName(kPlantedPid + 10).c_str()),
                   temp + "settings.ini.sorelune-" + std::to_string(kPlantedPid + 11) + ".tmp"}) {
                 ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
                 ASSERT_TRUE(WriteFileBytes(folder + "\\inside.txt", "kept"));
                 p->folders.push_back(folder);
             }
         }},
        {"run folders: one an ended run left, one that links to a folder outside, one of another owner",
         [temp](Planted* p) {
             const std::string left = temp + "sorelune-" + std::to_string(kPlantedPid + 14) + "-0";
             const std::string outside = EnvironmentValue("RIG_DIR") + "\\outside-folder";
             const std::string other = temp + "sorelune-" + std::to_string(kPlantedPid + 16) + "-0";
             for (const std::string& folder : {left, outside, other}) {
                 ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
                 ASSERT_TRUE(WriteFileBytes(folder + "\\inside.txt", "kept"));
             }
             p->gone.push_back(left);
             p->folders.push_back(outside);
             p->folders.push_back(other);
             Link(p, temp + "sorelune-" + std::to_string(kPlantedPid + 15) + "-0", outside);
             Rig("chown|1234|" + other);
         }},
        {"a journal name that is a second name of settings.ini",
         [](Planted* p) {
             const std::string path = InstallPath(JournalName(kPlantedPid + 13).c_str());
             ASSERT_TRUE(CreateHardLinkA(path.c_str(), InstallPath("settings.ini").c_str(), nullptr));
             p->names.push_back(path);
         }},
        {"1,000 junk journals, some starting as a journal does",
         [temp](Planted* p) {
             p->files = WriteJunkJournals(temp, 1000, kPlantedPid + 1000);
             EXPECT_EQ(p->files.size(), 1000u);
         }},
        {"a journal another program keeps open",
         [](Planted* p) {
             p->files = WriteJunkJournals(InstallPath(), 1, kPlantedPid + 12);
             ASSERT_EQ(p->files.size(), 1u);
             p->held.reset(CreateFileA(p->files[0].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
             ASSERT_TRUE(p->held);
         }},
    };
}

class HostileFindTest : public ConfirmFixture {
protected:
    void SetUp() override {
        ConfirmFixture::SetUp();
        ASSERT_FALSE(EnvironmentValue("RIG_DIR").empty()) << "run through with_rig.sh";
        WriteFileBytes(OutsidePath(), kOutside);
        SetFileAttributesA(OutsidePath().c_str(), FILE_ATTRIBUTE_READONLY);
    }
    void TearDown() override {
        tool_.reset();
        standIns_.EndAll();
        SetFileAttributesA(OutsidePath().c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(OutsidePath().c_str());
    }

    static void WriteFixture() {
        ResetInstallDir();
        WriteInstallFile("settings.ini", kSettingsIni);
        WriteInstallFile("corvanta.ini", kCorvantaIni);
    }

    void ExpectShown(const ShownValues& values) const {
        for (std::size_t i = 0; i < kShownKeyCount; ++i) EXPECT_EQ(ShownValue(*tool_, kShownKeys[i]), values[i]) << kShownKeys[i].key;
    }

    // A start that shows the files' values, then a confirm that saves them.
    void StartAndSave() {
        ASSERT_NE(Start(), nullptr);
        ExpectShown(kValues);
        Save();
    }
    void Save() { ConfirmSavedWithNoMainProgram(); }

    static void ExpectFilesKept() {
        for (std::size_t i = 0; i < kShownKeyCount; ++i) {
            EXPECT_EQ(ValueIn(kShownKeys[i].file, kShownKeys[i].key), kValues[i]) << kShownKeys[i].key;
        }
        for (const auto& [file, line] : kOtherLines) EXPECT_TRUE(HasLine(file, line)) << file << " lost " << line;
    }
};

TEST_F(HostileFindTest, NothingFoundWhereJournalsLiveStopsTheToolOrIsFollowedOutOfItsFiles) {
    for (const HostileFind& find : HostileFinds()) {
        SCOPED_TRACE(find.name);
        WriteFixture();
        Planted planted;
        find.plant(&planted);

        StartAndSave();
        ExpectFilesKept();
        EXPECT_EQ(ReadFileBytes(OutsidePath()), kOutside);
        EXPECT_NE(GetFileAttributesA(OutsidePath().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
        for (const std::string& link : planted.links) EXPECT_EQ(Rig("islink|" + link), "yes") << link << " is gone";
        for (const std::string& folder : planted.folders) {
            EXPECT_EQ(ReadFileBytes(folder + "\\inside.txt"), "kept") << folder;
        }
        for (const std::string& path : planted.gone) EXPECT_FALSE(FileExists(path)) << path << " is still there";
        for (const std::string& name : planted.names) {
            EXPECT_EQ(FileIndexOf(name), FileIndexOf(InstallPath("settings.ini"))) << name << " is no longer its name";
        }
        if (planted.held) {
            EXPECT_TRUE(FileExists(planted.files.back())) << "the held journal went";
        }
    }
}

// Names that this run's own save makes, planted as links once its process
// id is known: the save writes through none of them, and still saves.
TEST_F(HostileFindTest, TheSaveMakesItsOwnFilesNewAndNeverThroughALinkUnderTheirNames) {
    WriteFixture();
    ASSERT_NE(Start(), nullptr);
    ExpectShown(kValues);
    const std::string pid = std::to_string(tool_->pid());
    const std::string writable = EnvironmentValue("RIG_DIR") + "\\writable.ini";
    ASSERT_TRUE(WriteFileBytes(writable, kOutside));
    Planted planted;
    planted.files.push_back(writable);
    Link(&planted, InstallPath(("sorelune-" + pid + ".journal.new").c_str()), writable);
    Link(&planted, InstallPath(("settings.ini.sorelune-" + pid + ".tmp").c_str()), OutsidePath());
    Save();
    ExpectFilesKept();
    EXPECT_EQ(ReadFileBytes(OutsidePath()), kOutside);
    EXPECT_EQ(ReadFileBytes(writable), kOutside);
    for (const std::string& link : planted.links) EXPECT_EQ(Rig("islink|" + link), "yes") << link << " is gone";
}

// A save cut off after its first file was renamed over (cut_save.exe, the
// real save ending itself there) leaves settings.ini new and its journal
// beside it. Given to another owner, the journal is left as it is and the
// window shows what the files hold; with this run's owner again, the next
// start puts settings.ini back, as after any cut-off save.
TEST_F(HostileFindTest, AJournalOfAnotherOwnerIsNeitherAppliedNorRemoved) {
    WriteFixture();
    {
        const UniqueHandle cut = StartHelper("CUT_SAVE_EXE", "first");
        ASSERT_TRUE(cut);
        ASSERT_EQ(WaitForSingleObject(cut.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 0;
        GetExitCodeProcess(cut.get(), &code);
        ASSERT_EQ(code, 9u) << "the save did not reach the point it was to be cut off at";
    }
    const std::vector<std::string> journals = FilesMatching(InstallPath("sorelune-*.journal"));
    ASSERT_EQ(journals.size(), 1u);
    const std::string journal = InstallPath(journals[0].c_str());
    const std::string cutSettings = ReadInstallFile("settings.ini");
    const std::string bytes = ReadFileBytes(journal);
    ASSERT_NE(cutSettings, kSettingsIni);

    // A start that shows `values` and is closed without a save.
    const auto startAndClose = [&](const ShownValues& values) {
        ASSERT_NE(Start(), nullptr);
        ExpectShown(values);
        PostMessageW(tool_->window(), WM_CLOSE, 0, 0);
        ExpectExitZero();
        tool_.reset();
    };
    Rig("chown|1234|" + journal);
    const char* const cutValues[] = {"D:\\cut\\new path", "70", "9", "0", "8", "1", "0"};
    startAndClose(cutValues);
    EXPECT_EQ(ReadInstallFile("settings.ini"), cutSettings);
    EXPECT_EQ(ReadInstallFile("corvanta.ini"), kCorvantaIni);
    EXPECT_TRUE(ReadFileBytes(journal) == bytes) << "the journal of another owner was changed or removed";

    Rig("chown|0|" + journal);
    startAndClose(kValues);
    EXPECT_EQ(ReadInstallFile("settings.ini"), kSettingsIni);
    EXPECT_EQ(ReadInstallFile("corvanta.ini"), kCorvantaIni);
    EXPECT_FALSE(FileExists(journal));
}

// The install folder taking no new file, so that both files are written
// over in place with their copies in the temporary folder; undone on every path.
class LockedFolder {
public:
    explicit LockedFolder(std::string path) : path_(std::move(path)) { Rig("lock|" + path_); }
    ~LockedFolder() { Rig("unlock|" + path_); }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

private:
    std::string path_;
};

// What another Unix user (a program of lower rights) can do in a temporary
// folder writable as a user's own: swap the tool's copies and its run
// folder for links while a save goes on, or plant links under the tool's
// names for every process id. A save in place neither writes through any
// of them nor is stopped by a name planted: it saves whole or is refused
// with both files as they were, and the target of the links stays as it is.
TEST_F(HostileFindTest, NothingAnotherUserPutsInTheTemporaryFolderSteersASaveInPlace) {
    const std::string temp = TempPath();
    const std::string target = EnvironmentValue("RIG_DIR") + "\\target.ini";
    const struct {
        const char* name;
        bool swapper;
        bool planted;  // the save must then succeed
    } kCases[] = {
        {"a swapper during the save", true, false},
        {"links under the tool's names for every process id", false, true},
    };
    Rig("opentemp|" + temp);
    for (const auto& find : kCases) {
        SCOPED_TRACE(find.name);
        WriteFixture();
        ASSERT_TRUE(WriteFileBytes(target, kOutside));
        if (find.planted) Rig("plant|" + temp + "|" + target);
        bool saved = false;
        {
            const LockedFolder locked(InstallPath());
            ASSERT_NE(Start(), nullptr);
            ExpectShown(kValues);
            if (find.swapper) Rig("swap|60|" + temp + "|" + target);
            SendMessageW(Control(IDC_EDIT_RESERVE_SPACE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"77"));
            HWND box = Confirm();
            saved = ReadMessageBox(box).caption == InCodePage(kSavedCaption);
            DismissMessageBox(box);
            if (saved) {
                DismissNotStartedWarning();
            } else {
                ExpectStillOpen();
                PostMessageW(tool_->window(), WM_CLOSE, 0, 0);
            }
            ExpectExitZero();
            tool_.reset();
            if (find.swapper) Rig("unswap");
        }
        if (find.planted) Rig("unplant");
        EXPECT_EQ(ReadFileBytes(target), kOutside) << "written through a link";
        EXPECT_EQ(Rig("islink|" + target), "no");
        if (find.planted) {
            EXPECT_TRUE(saved) << "a planted name refused the save";
        }
        if (saved) {
            EXPECT_EQ(ValueIn("settings.ini", "ReserveSpace"), "77");
            for (std::size_t i = 0; i < kShownKeyCount; ++i) {
                if (i == 1) continue;  // the one changed
                EXPECT_EQ(ValueIn(kShownKeys[i].file, kShownKeys[i].key), kValues[i]) << kShownKeys[i].key;
            }
            for (const auto& [file, line] : kOtherLines) EXPECT_TRUE(HasLine(file, line)) << file << " lost " << line;
        } else {
            EXPECT_EQ(ReadInstallFile("settings.ini"), kSettingsIni);
            EXPECT_EQ(ReadInstallFile("corvanta.ini"), kCorvantaIni);
        }
    }
}

// Where the install folder takes no new file, the journal goes in the
// temporary folder: made in the run folder and moved out under its name,
// which replaces a link found there (never what it leads to) and passes
// over a directory to the next of its names. Either way the save goes on.
TEST_F(HostileFindTest, TheJournalInTheTemporaryFolderReplacesALinkAndPassesOverADirectory) {
    const std::string writable = EnvironmentValue("RIG_DIR") + "\\writable.ini";
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "a directory under the journal's name" : "a link under the journal's name");
        WriteFixture();
        ASSERT_TRUE(WriteFileBytes(writable, kOutside));
        const LockedFolder locked(InstallPath());
        ASSERT_NE(Start(), nullptr);
        ExpectShown(kValues);
        const std::string pid = std::to_string(tool_->pid());
        const std::string journal = TempPath() + "sorelune-" + pid + ".journal";
        if (directory) {
            ASSERT_TRUE(CreateDirectoryA(journal.c_str(), nullptr));
            ASSERT_TRUE(WriteFileBytes(journal + "\\inside.txt", "kept"));
        } else {
            Rig("link|" + journal + "|" + writable);
        }
        Save();
        ExpectFilesKept();
        EXPECT_EQ(ReadFileBytes(writable), kOutside);
        if (directory) {
            EXPECT_EQ(ReadFileBytes(journal + "\\inside.txt"), "kept");
            RemoveTree(journal + "\\");
        } else {
            EXPECT_EQ(Rig("islink|" + journal), "no") << "the link was not replaced";
            Rig("remove|" + journal);
        }
        EXPECT_EQ(FilesMatching(TempPath() + "sorelune-" + pid + "*.journal"), std::vector<std::string>());
    }
    DeleteFileA(writable.c_str());
}

// The run folder itself, made in a folder of the test's own: past names
// that something else took, shut to all but the run's owner and SYSTEM,
// held against a rename and a removal, no longer taken for its own once
// swapped past the hold (as a program of another Unix user can under
// Wine), and gone with its files when it goes.
TEST(RunFolderTest, IsMadeNewShutToOthersHeldAndGoesWithItsFiles) {
    ASSERT_FALSE(EnvironmentValue("RIG_DIR").empty()) << "run through with_rig.sh";
    const TempFolder parent;
    const std::string stem = parent.path() + "sorelune-" + std::to_string(GetCurrentProcessId()) + "-";
    const std::string target = EnvironmentValue("RIG_DIR") + "\\taken.ini";
    Planted planted;  // gone before the folder
    planted.files.push_back(target);
    ASSERT_TRUE(WriteFileBytes(target, kOutside));
    Link(&planted, stem + "0", target);
    ASSERT_TRUE(CreateDirectoryA((stem + "1").c_str(), nullptr));
    std::unique_ptr<RunFolder> run = RunFolder::MakeIn(Widen(parent.path()));
    ASSERT_TRUE(run);
    const std::string path = stem + "2";
    EXPECT_EQ(run->path(), Widen(path + "\\"));

    // Made with a protected DACL of exactly the run's owner and SYSTEM,
    // handed down; Wine keeps only what its Unix mode can show of it, which
    // lets no other user in.
    RunFolderAccess access;
    ASSERT_NE(access.descriptor(), nullptr);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorControl(access.descriptor(), &control, &revision));
    ASSERT_TRUE(GetSecurityDescriptorDacl(access.descriptor(), &present, &dacl, &defaulted) && present && dacl);
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the DACL takes what the temporary folder hands down";
    std::vector<std::string> sids;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(allowed->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(allowed->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        sids.emplace_back(static_cast<const char*>(sid), GetLengthSid(sid));
    }
    std::vector<std::string> expected = {TokenOwnerSid(), SidOf(WinLocalSystemSid)};
    std::sort(sids.begin(), sids.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sids, expected) << "the DACL grants others than the run's owner and SYSTEM";
    EXPECT_EQ(Rig("reach|" + path), "no") << "another user gets into the run folder";

    EXPECT_FALSE(MoveFileA(path.c_str(), (path + "-moved").c_str()));
    EXPECT_FALSE(RemoveDirectoryA(path.c_str()));
    EXPECT_TRUE(run->StillOurs());
    ASSERT_TRUE(WriteFileBytes(path + "\\copy.tmp", "copy"));

    Rig("move|" + path + "|" + path + "-away");
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_FALSE(run->StillOurs());
    ASSERT_TRUE(RemoveDirectoryA(path.c_str()));
    Rig("move|" + path + "-away|" + path);
    EXPECT_TRUE(run->StillOurs());

    run.reset();
    EXPECT_FALSE(FileExists(path + "\\copy.tmp"));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Rig("islink|" + stem + "0"), "yes");
    EXPECT_NE(GetFileAttributesA((stem + "1").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileBytes(target), kOutside);
}

}  // namespace
}  // namespace sorelune::e2e
