// Saving when the disk is full or fills meanwhile, when a file was locked
// while the window filled, and with a letter the code page cannot hold:
// either everything is saved whole, or the operator is told what failed,
// both files stay byte for byte as they were and nothing is restarted.
// And saves that keep the file they save: in a folder that takes no new
// file, with modes and names of the file's own, with another program
// holding or writing it. Runs with InstallDir on a 256 KiB disk of its own,
// and a rig beside it for what Wine cannot do (on_small_disk.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/confirm_fixture.h"
#include "tests/e2e/rig.h"
#include "tests/support/files.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"
#include "ui/layout.h"

namespace sorelune::e2e {
namespace {

constexpr DWORD kPage = 4096;  // what the small disk hands out at a time
constexpr char kFillerPrefix[] = "fill-";
constexpr DWORD kUnreadAtLoad = ~DWORD{0};
constexpr char kOldPath[] = "D:\\\xB2\xC9\xBC\xAF\xCA\xFD\xBE\xDD\\2026";  // D:\采集数据\2026

ULONGLONG FreeBytes() {
    ULARGE_INTEGER free = {}, total = {};
    GetDiskFreeSpaceExA(InstallPath().c_str(), &free, &total, nullptr);
    return free.QuadPart;
}

// settings.ini as the main program writes it, `size` bytes, with a key of
// its own in [settings] (KeepDays) and sections around it, or with
// [settings] as the last section and KeepDays as its last line.
std::string SettingsIni(bool settingsLast, std::size_t size) {
    const std::string settings = std::string("[settings]\r\nCopyPath=") + kOldPath +
                                 "\r\nReserveSpace=50\r\nCopyParalls=4\r\nDevLogFlag=1\r\nKeepDays=30\r\n";
    const std::string head = "; acquisition settings, written by the main program\r\n[upload]\r\nServer=10.0.0.5\r\n";
    const std::string network = "[network]\r\nPort=9000\r\nNote=";
    std::string text = settingsLast ? head + network : head + settings + network;
    const std::size_t rest = size - text.size() - 2 - (settingsLast ? settings.size() : 0);
    text += std::string(rest, 'n') + "\r\n";
    if (settingsLast) text += settings;
    return text;
}

std::string CorvantaIni() {
    return "[ports]\r\nCOM1=on\r\nCOM2=off\r\n[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=0\r\n"
           "[display]\r\nTheme=" + std::string(1500, 't') + "\r\n";
}

// The lines of a file, blank ones left out, as a multiset.
std::multiset<std::string> LineSet(const std::string& text) {
    std::multiset<std::string> lines;
    std::string line;
    for (char c : text + "\n") {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines.insert(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

enum class Cause {
    None,             // room enough
    FullDisk,         // not a byte free
    RoomForCopy,      // room for a copy of settings.ini as it is, not for a longer one
    Recorder,         // a recorder takes every byte that comes free
    LockedAtLoad,     // settings.ini held without sharing while the window fills
    UnsavableLetter,  // a Thai letter in the storage path
};

struct FaultCase {
    const char* name;
    Cause cause;
    bool settingsLast;
    std::wstring typedAtEnd;  // after the storage path; a leading '\b' takes a character away first
    // Each file that must be named, with the system's error: 0 when it gives
    // none (a short write), kUnreadAtLoad for the read-at-load reason.
    std::vector<std::pair<const char*, DWORD>> failed;
    bool unsavablePath;
    bool lockedFolder = false;  // the folder takes no new file, its files stay writable
};

class FaultTest : public ConfirmFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u);
        ULARGE_INTEGER free = {}, total = {};
        ASSERT_TRUE(GetDiskFreeSpaceExA(InstallPath().c_str(), &free, &total, nullptr));
        ASSERT_LE(total.QuadPart, 1u << 20) << "InstallDir is not on a small disk: run through on_small_disk.sh";
        ASSERT_TRUE(FileExists(InstallPath("corvanta.exe")));
        Unlock();
        CleanDisk();
    }

    // The install folder refuses new entries, renames and deletes; its files stay writable.
    void Lock() {
        Rig("lock");
        locked_ = true;
    }
    void Unlock() {
        Rig("unlock");
        locked_ = false;
    }

    // Starts the tool, types `more` at the end of the storage path and
    // confirms; the box that comes up.
    HWND AppendToPathAndConfirm(const std::string& more) {
        Start();
        const std::string typed = TextOf(Control(IDC_EDIT_COPY_PATH)) + more;
        PressKey(VK_END);
        TypeText(std::wstring(more.begin(), more.end()));
        EXPECT_TRUE(WaitUntil([&] { return TextOf(Control(IDC_EDIT_COPY_PATH)) == typed; }, 5000));
        return Confirm();
    }
    // The success box, the tool closed, nothing of the save left anywhere.
    void ExpectSavedAndClosed(HWND box) {
        ExpectSuccessBox(box);
        DismissMessageBox(box);
        ExpectExitZero();
        EXPECT_EQ(StrayFiles(kFillerPrefix), std::vector<std::string>());
        EXPECT_EQ(StagedInTemp(tool_->pid()), std::vector<std::string>());
    }
    void TearDown() override {
        Unlock();
        StopRecorder();
        tool_.reset();
        standIns_.EndAll();
        CleanDisk();
    }

    // Everything but the main program goes.
    static void CleanDisk() {
        for (const auto& [name, bytes] : InstallDirContent()) {
            if (lstrcmpiA(name.c_str(), "corvanta.exe") == 0) continue;
            SetFileAttributesA(InstallPath(name.c_str()).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(InstallPath(name.c_str()).c_str());
        }
    }

    // Takes every page of the disk in files of one page each.
    void FillDisk() {
        static const std::string page(kPage, 'f');
        for (int i = 0;; ++i) {
            const std::string path = InstallPath((kFillerPrefix + std::to_string(i)).c_str());
            if (!WriteFileBytes(path, page)) {
                DeleteFileA(path.c_str());
                break;
            }
            fillers_.push_back(path);
        }
        ASSERT_EQ(FreeBytes(), 0u);
    }
    void FreePages(std::size_t count) {
        for (std::size_t i = 0; i < count && !fillers_.empty(); ++i) {
            DeleteFileA(fillers_.back().c_str());
            fillers_.pop_back();
        }
    }
    void FreeAll() { FreePages(fillers_.size()); }

    void StartRecorder() {
        // Bounded in time even if this test dies; ended by the test long before.
        recorder_ = StartHelper("RECORDER_EXE", "\"" + InstallPath("fill-recorder.dat") + "\" 120");
        ASSERT_TRUE(recorder_);
        ASSERT_TRUE(WaitUntil([] { return FreeBytes() == 0; }, 10000)) << "the recorder did not fill the disk";
    }
    void StopRecorder() {
        if (!recorder_) return;
        TerminateProcess(recorder_.get(), 0);
        WaitForSingleObject(recorder_.get(), 5000);
        recorder_.reset();
        DeleteFileA(InstallPath("fill-recorder.dat").c_str());
    }

    std::vector<std::string> fillers_;
    UniqueHandle recorder_;
    bool locked_ = false;
};

TEST_F(FaultTest, ASaveIsWholeOrNothingAndAFailureIsReported) {
    const FaultCase cases[] = {
        {"room enough: saved whole", Cause::None, false, std::wstring(40, L'x'), {}, false},
        // A copy beside each file finds no room: each goes in place, and
        // the room settings.ini needs for its longer content is not there.
        {"disk full, the path 40 characters longer", Cause::FullDisk, false, std::wstring(40, L'x'),
         {{"settings.ini", ERROR_DISK_FULL}}, false},
        {"disk full, the path 300 characters longer", Cause::FullDisk, false, std::wstring(300, L'y'),
         {{"settings.ini", ERROR_DISK_FULL}}, false},
        // Its copy is made, the writer writes what fits into it and calls it done.
        {"room for a copy of settings.ini only, the path 40 characters longer", Cause::RoomForCopy, false,
         std::wstring(40, L'x'), {{"settings.ini", 0}}, false},
        {"room for a copy of settings.ini only, [settings] last, the path 3 characters longer", Cause::RoomForCopy,
         true, L"abc", {{"settings.ini", 0}}, false},
        // Written over in place, a change of the same length takes no room.
        {"a recorder takes every freed byte, a change of the same length", Cause::Recorder, false, L"\b7", {}, false},
        {"a recorder takes every freed byte, the path 40 characters longer", Cause::Recorder, false,
         std::wstring(40, L'x'), {{"settings.ini", ERROR_DISK_FULL}}, false},
        // Written over in place, both files as they are, the room for the
        // longer one taken before either changes.
        {"a folder that takes no new file, room enough", Cause::None, false, std::wstring(40, L'x'), {}, false, true},
        {"a folder that takes no new file, disk full, the path 40 characters longer", Cause::FullDisk, false,
         std::wstring(40, L'x'), {{"settings.ini", ERROR_DISK_FULL}}, false, true},
        {"a folder that takes no new file, a recorder, the path 40 characters longer", Cause::Recorder, false,
         std::wstring(40, L'x'), {{"settings.ini", ERROR_DISK_FULL}}, false, true},
        {"settings.ini locked while the window filled", Cause::LockedAtLoad, false, L"", {{"settings.ini", kUnreadAtLoad}},
         false},
        {"a Thai letter in the storage path", Cause::UnsavableLetter, false, L"\u0e01", {}, true},
    };
    const TempFolder elsewhere;
    StandIns::Place(elsewhere.path() + "corvanta.exe");

    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        CleanDisk();
        const std::string settingsBefore = SettingsIni(c.settingsLast, kPage - 2);
        const std::string corvantaBefore = CorvantaIni();
        WriteInstallFile("settings.ini", settingsBefore);
        WriteInstallFile("corvanta.ini", corvantaBefore);
        // The running main program lives elsewhere, so that it takes nothing of the small disk.
        const DWORD running = standIns_.Start(elsewhere.path() + "corvanta.exe");

        HANDLE locked = INVALID_HANDLE_VALUE;
        if (c.cause == Cause::LockedAtLoad) {
            locked = CreateFileA(InstallPath("settings.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
            ASSERT_NE(locked, INVALID_HANDLE_VALUE);
        }
        Start();
        if (locked != INVALID_HANDLE_VALUE) {
            // What the platform read: nothing. Released before the confirm.
            EXPECT_EQ(TextOf(Control(IDC_EDIT_COPY_PATH)), "");
            CloseHandle(locked);
        } else {
            EXPECT_EQ(TextOf(Control(IDC_EDIT_COPY_PATH)), kOldPath);
        }

        // The focus starts in the storage path: type at its end.
        std::string typed = TextOf(Control(IDC_EDIT_COPY_PATH));
        PressKey(VK_END);
        for (wchar_t ch : c.typedAtEnd) {
            if (ch == L'\b') {
                PressKey(VK_BACK);
                typed.pop_back();
            } else {
                TypeText(std::wstring(1, ch));
                if (ch < 0x80) typed += static_cast<char>(ch);
            }
        }
        if (c.cause != Cause::UnsavableLetter) {
            ASSERT_TRUE(WaitUntil([&] { return TextOf(Control(IDC_EDIT_COPY_PATH)) == typed; }, 5000))
                << TextOf(Control(IDC_EDIT_COPY_PATH));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return TextOf(Control(IDC_EDIT_COPY_PATH)).size() == typed.size() + 1; }));
        }

        if (c.cause == Cause::FullDisk) FillDisk();
        if (c.cause == Cause::RoomForCopy) {
            FillDisk();
            FreePages(1);
        }
        if (c.cause == Cause::Recorder) StartRecorder();
        const std::uint64_t settingsIndex = FileIndexOf(InstallPath("settings.ini"));
        const std::uint64_t corvantaIndex = FileIndexOf(InstallPath("corvanta.ini"));
        if (c.lockedFolder) Lock();

        HWND box = Confirm();
        if (c.failed.empty() && !c.unsavablePath) {
            ExpectSuccessBox(box);
            DismissMessageBox(box);
            ExpectExitZero();
        } else {
            std::string expected = Gbk(kSaveFailedText);
            for (const auto& [file, error] : c.failed) {
                expected += "\r\n" + (error == kUnreadAtLoad ? InstallPath(file) + "\xA3\xBA" + Gbk(kUnreadAtLoadText)
                                        : error == 0           ? InstallPath(file)
                                                               : FailureLine(InstallPath(file), error));
            }
            if (c.unsavablePath) expected += "\r\n" + Gbk(LabelFor(SettingKey::CopyPath)->caption) + Gbk(kUnsavableText);
            ExpectFailureBox(box, expected);
            DismissMessageBox(box);
            ExpectStillOpen();

            // Nothing of either file changed, nothing left beside them, nothing restarted.
            EXPECT_EQ(ReadInstallFile("settings.ini"), settingsBefore);
            EXPECT_EQ(ReadInstallFile("corvanta.ini"), corvantaBefore);
            EXPECT_EQ(StrayFiles(kFillerPrefix), std::vector<std::string>());
            EXPECT_EQ(StagedInTemp(tool_->pid()), std::vector<std::string>());
            // Neither original changed: no journal is left for a later start either.
            EXPECT_EQ(Journals(InstallPath()), std::vector<std::string>());
            EXPECT_TRUE(IsRunning(standIns_.Process(running)));
            EXPECT_TRUE(standIns_.StartedElsewhere().empty());
            if (c.cause != Cause::UnsavableLetter) {
                EXPECT_EQ(TextOf(Control(IDC_EDIT_COPY_PATH)), typed);
            }

            // The cause gone, a second confirm saves, restarts and closes as usual.
            if (c.lockedFolder) Unlock();
            StopRecorder();
            FreeAll();
            if (c.lockedFolder) Lock();
            if (c.cause == Cause::LockedAtLoad) {
                // Its values were not the stored ones: the tool must be opened again.
                PostMessageA(tool_->window(), WM_CLOSE, 0, 0);
                ExpectExitZero();
                Start();
                typed = kOldPath;
                EXPECT_EQ(TextOf(Control(IDC_EDIT_COPY_PATH)), typed);
            }
            if (c.cause == Cause::UnsavableLetter) {
                ASSERT_TRUE(tool_->Activate());
                ClickCentre(Control(IDC_EDIT_COPY_PATH));  // the click on the button took the focus
                ASSERT_TRUE(WaitUntil([&] { return tool_->Focus() == Control(IDC_EDIT_COPY_PATH); }));
                PressKey(VK_END);
                PressKey(VK_BACK);
                ASSERT_TRUE(WaitUntil([&] { return TextOf(Control(IDC_EDIT_COPY_PATH)) == typed; }));
            }
            box = Confirm();
            ExpectSuccessBox(box);
            DismissMessageBox(box);
            ExpectExitZero();
        }

        StopRecorder();  // it takes the disk for the next case too
        const DWORD toolPid = tool_->pid();
        if (c.lockedFolder) {
            // The same files, written over.
            EXPECT_EQ(FileIndexOf(InstallPath("settings.ini")), settingsIndex);
            EXPECT_EQ(FileIndexOf(InstallPath("corvanta.ini")), corvantaIndex);
            Unlock();
        } else if (c.cause == Cause::None) {
            // An ordinary folder and file: the checked copy took its place.
            EXPECT_NE(FileIndexOf(InstallPath("settings.ini")), settingsIndex);
        }
        EXPECT_EQ(StagedInTemp(toolPid), std::vector<std::string>());
        // Saved whole: the new path, and every other line as it was.
        EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), typed);
        std::multiset<std::string> expected = LineSet(settingsBefore);
        expected.erase(expected.find(std::string("CopyPath=") + kOldPath));
        expected.insert("CopyPath=" + typed);
        EXPECT_EQ(LineSet(ReadInstallFile("settings.ini")), expected);
        EXPECT_EQ(LineSet(ReadInstallFile("corvanta.ini")), LineSet(corvantaBefore));
        EXPECT_EQ(StrayFiles(), std::vector<std::string>());
        EXPECT_FALSE(IsRunning(standIns_.Process(running)));
        EXPECT_EQ(standIns_.StartedElsewhere().size(), 1u);
        tool_.reset();
        standIns_.EndAll();
    }
}

TEST_F(FaultTest, ASaveRefusedOnADiskThatFillsWhileItRunsLeavesNothing) {
    // The folder takes no new file, so the journal is in the temporary
    // folder; once it is written, another program takes what the disk has
    // left, and corvanta.ini, one page long, finds no room for its longer
    // DevCount (cut_save.exe saves 16 over 8).
    const std::string settings = SettingsIni(false, 1000);
    std::string corvanta = CorvantaIni();
    corvanta.insert(corvanta.size() - 2, std::string(kPage - corvanta.size(), 't'));
    WriteInstallFile("settings.ini", settings);
    WriteInstallFile("corvanta.ini", corvanta);
    const std::string filler = InstallPath((std::string(kFillerPrefix) + "during.dat").c_str());
    ASSERT_TRUE(WriteFileBytes(filler, ""));
    Lock();
    DWORD pid = 0;
    {
        const UniqueHandle save = StartHelper("CUT_SAVE_EXE", "fill \"" + filler + "\"", &pid);
        ASSERT_TRUE(save);
        ASSERT_EQ(WaitForSingleObject(save.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 0;
        GetExitCodeProcess(save.get(), &code);
        EXPECT_EQ(code, 1u) << "the save was not refused";
    }
    EXPECT_EQ(FreeBytes(), 0u);
    EXPECT_EQ(ReadInstallFile("settings.ini"), settings);
    EXPECT_EQ(ReadInstallFile("corvanta.ini"), corvanta);
    EXPECT_EQ(Journals(InstallPath()), std::vector<std::string>());
    EXPECT_EQ(StagedInTemp(pid), std::vector<std::string>());
    EXPECT_EQ(StrayFiles(kFillerPrefix), std::vector<std::string>());
}

TEST_F(FaultTest, ModesOfTheFilesOwnAreKept) {
    WriteInstallFile("settings.ini", SettingsIni(false, 1000));
    WriteInstallFile("corvanta.ini", CorvantaIni());
    Rig("chmod 600 settings.ini");
    Rig("chmod 660 corvanta.ini");
    const std::uint64_t index = FileIndexOf(InstallPath("settings.ini"));
    ExpectSavedAndClosed(AppendToPathAndConfirm("x"));
    EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), std::string(kOldPath) + "x");
    EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
    EXPECT_EQ(Rig("mode settings.ini"), "600");
    EXPECT_EQ(Rig("mode corvanta.ini"), "660");
    EXPECT_EQ(FileIndexOf(InstallPath("settings.ini")), index);
}

TEST_F(FaultTest, ASecondNameOfTheFileSeesTheSave) {
    WriteInstallFile("settings.ini", SettingsIni(false, 1000));
    WriteInstallFile("corvanta.ini", CorvantaIni());
    const std::string second = InstallPath((std::string(kFillerPrefix) + "second-name.ini").c_str());
    ASSERT_TRUE(CreateHardLinkA(second.c_str(), InstallPath("settings.ini").c_str(), nullptr));
    ExpectSavedAndClosed(AppendToPathAndConfirm("x"));
    EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), std::string(kOldPath) + "x");
    EXPECT_EQ(ReadFileBytes(second), ReadInstallFile("settings.ini"));
}

TEST_F(FaultTest, AFileABackupProgramHoldsIsSavedWithTheOther) {
    WriteInstallFile("settings.ini", SettingsIni(false, 1000));
    WriteInstallFile("corvanta.ini", CorvantaIni());
    Start();
    // 0 to 1, in corvanta.ini
    ASSERT_TRUE(ClickUntil(Control(IDC_CHECK_HUNT_PORT), [&] { return IsCheckedBox(Control(IDC_CHECK_HUNT_PORT)); }));
    // It reads, and lets every other program read, write and delete.
    UniqueHandle held(CreateFileA(InstallPath("corvanta.ini").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    ASSERT_TRUE(held);
    ExpectSavedAndClosed(Confirm());
    EXPECT_EQ(ValueIn("corvanta.ini", "HuntPortFlag"), "1");
    EXPECT_EQ(ValueIn("corvanta.ini", "DevCount"), "8");
    EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), kOldPath);
}

TEST_F(FaultTest, AMainProgramWritingItsFileMeanwhileLosesNothing) {
    WriteInstallFile("settings.ini", SettingsIni(false, 1000));
    WriteInstallFile("corvanta.ini", CorvantaIni());
    Writer writer("settings.ini", "60");
    ASSERT_TRUE(writer);
    ASSERT_TRUE(WaitUntil([&] { return writer.LastTick() > 0; }));

    Start();
    // What the window shows: the writer rewrites the whole file each time,
    // and a read at that moment finds it empty.
    const std::string typed = TextOf(Control(IDC_EDIT_COPY_PATH)) + "x";
    PressKey(VK_END);
    TypeText(L"x");
    ASSERT_TRUE(WaitUntil([&] { return TextOf(Control(IDC_EDIT_COPY_PATH)) == typed; }, 5000));
    const int beforeTheSave = writer.LastTick();
    HWND box = Confirm();
    // The save is over while the box is up: what the writer was told it
    // wrote, before and during the save, is all in the file.
    ASSERT_TRUE(writer.Stop());
    ExpectSavedAndClosed(box);
    EXPECT_GE(writer.LastTick(), beforeTheSave);
    EXPECT_EQ(ValueIn("settings.ini", "Tick"), std::to_string(writer.LastTick()));
    EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), typed);
    EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
}

TEST_F(FaultTest, TwoWindowsConfirmingAtOnceLeaveBothFilesFromTheSameOne) {
    // Each window holds values of its own for a key of each file; both are
    // confirmed in the same moment. The later save waits for the earlier's
    // save lock to be released, whatever the machine's load, and then both keys, changed
    // by both windows, take its values.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CleanDisk();
        WriteInstallFile("settings.ini", SettingsIni(false, 1000));
        WriteInstallFile("corvanta.ini", CorvantaIni());
        Tool windows[2];
        const wchar_t* values[] = {L"111", L"222"};
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(windows[i].WaitForWindow(), nullptr);
            for (int control : {IDC_EDIT_RESERVE_SPACE, IDC_EDIT_DEV_COUNT}) {
                SendMessageW(windows[i].Control(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(values[i]));
            }
        }
        for (Tool& tool : windows) {
            PostMessageW(tool.window(), WM_COMMAND, MAKEWPARAM(IDC_BUTTON_CONFIRM, BN_CLICKED),
                         reinterpret_cast<LPARAM>(tool.Control(IDC_BUTTON_CONFIRM)));
        }
        // Both boxes are up at once, one over the other: each is answered by
        // its own OK button's command, not by a click at a place both share.
        HWND boxes[2] = {};
        for (int i = 0; i < 2; ++i) {
            boxes[i] = windows[i].WaitForMessageBox(20000);
            ASSERT_NE(boxes[i], nullptr);
            EXPECT_EQ(ReadMessageBox(boxes[i]).wideText, kSavedText);
        }
        for (int i = 0; i < 2; ++i) {
            PostMessageW(boxes[i], WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(boxes[i], IDOK)));
            DWORD code = 1;
            EXPECT_TRUE(windows[i].WaitForExit(&code));
            EXPECT_EQ(code, 0u);
        }
        const std::string saved = ValueIn("corvanta.ini", "DevCount");
        EXPECT_TRUE(saved == "111" || saved == "222") << saved;
        EXPECT_EQ(ValueIn("settings.ini", "ReserveSpace"), saved);
        EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
        EXPECT_EQ(StrayFiles(kFillerPrefix), std::vector<std::string>());
        standIns_.EndAll();
    }
}

TEST_F(FaultTest, CopiesLeftByEndedRunsGoAndThoseOfAnOpenWindowStay) {
    WriteInstallFile("settings.ini", SettingsIni(false, 1000));
    WriteInstallFile("corvanta.ini", CorvantaIni());
    // A run that was ended in the middle of a save: its id is no longer a running tool's.
    DWORD ended = 0;
    {
        const UniqueHandle process = StartHelper("WRITER_EXE", "", &ended);  // no arguments: it ends at once
        ASSERT_TRUE(process);
        ASSERT_EQ(WaitForSingleObject(process.get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    }
    Tool open;
    ASSERT_NE(open.WaitForWindow(), nullptr);
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const auto name = [](const char* file, DWORD pid, const char* kind) {
        return std::string(file) + ".sorelune-" + std::to_string(pid) + kind + ".tmp";
    };
    // In the temporary folder, each run's copies live in a run folder of its own.
    const std::string endedFolder = temp + ("sorelune-" + std::to_string(ended) + "-0");
    const std::string openFolder = temp + ("sorelune-" + std::to_string(open.pid()) + "-9");
    ASSERT_TRUE(CreateDirectoryA(endedFolder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(openFolder.c_str(), nullptr));
    const std::vector<std::string> left = {InstallPath(name("settings.ini", ended, "").c_str()),
                                           InstallPath(name("corvanta.ini", ended, "").c_str()),
                                           endedFolder + "\\" + name("settings.ini", ended, "-before"), endedFolder};
    const std::vector<std::string> kept = {InstallPath(name("settings.ini", open.pid(), "").c_str()),
                                           openFolder + "\\" + name("corvanta.ini", open.pid(), "-before")};
    for (std::size_t i = 0; i + 1 < left.size(); ++i) ASSERT_TRUE(WriteFileBytes(left[i], "[settings]\r\nCopyPath=cut"));
    for (const std::string& path : kept) ASSERT_TRUE(WriteFileBytes(path, "[settings]\r\nCopyPath=mine"));

    HWND box = AppendToPathAndConfirm("x");
    ExpectSuccessBox(box);
    DismissMessageBox(box);
    ExpectExitZero();
    for (const std::string& path : left) EXPECT_FALSE(FileExists(path)) << path;
    for (const std::string& path : kept) {
        EXPECT_EQ(ReadFileBytes(path), "[settings]\r\nCopyPath=mine") << path;
        DeleteFileA(path.c_str());
    }
    RemoveDirectoryA(openFolder.c_str());
    RemoveTree(endedFolder + "\\");
    EXPECT_EQ(StrayFiles(kFillerPrefix), std::vector<std::string>());
    EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), std::string(kOldPath) + "x");
}

}  // namespace
}  // namespace sorelune::e2e
