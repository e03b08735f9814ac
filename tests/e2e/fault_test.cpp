// Saving when the disk is full or fills meanwhile, when a file was locked
// while the window filled, and with a letter the code page cannot hold:
// either everything is saved whole, or the operator is told what failed,
// both files stay byte for byte as they were and nothing is restarted.
// Runs with InstallDir on a 256 KiB disk of its own (on_small_disk.sh).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/confirm_fixture.h"
#include "tests/support/environment.h"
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
    RoomForCopies,    // room for copies of both files as they are, not for a longer one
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
};

class FaultTest : public ConfirmFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u);
        ULARGE_INTEGER free = {}, total = {};
        ASSERT_TRUE(GetDiskFreeSpaceExA(InstallPath().c_str(), &free, &total, nullptr));
        ASSERT_LE(total.QuadPart, 1u << 20) << "InstallDir is not on a small disk: run through on_small_disk.sh";
        ASSERT_TRUE(FileExists(InstallPath("corvanta.exe")));
        CleanDisk();
    }
    void TearDown() override {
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
        const std::string exe = EnvironmentValue("RECORDER_EXE");
        ASSERT_FALSE(exe.empty()) << "RECORDER_EXE is not set";
        // Bounded in time even if this test dies; ended by the test long before.
        std::string commandLine = "\"" + exe + "\" \"" + InstallPath("fill-recorder.dat") + "\" 120";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        ASSERT_TRUE(CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &info));
        recorder_.reset(info.hProcess);
        UniqueHandle thread(info.hThread);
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
};

TEST_F(FaultTest, ASaveIsWholeOrNothingAndAFailureIsReported) {
    const FaultCase cases[] = {
        {"room enough: saved whole", Cause::None, false, std::wstring(40, L'x'), {}, false},
        {"disk full, the path 40 characters longer", Cause::FullDisk, false, std::wstring(40, L'x'),
         {{"settings.ini", ERROR_DISK_FULL}, {"corvanta.ini", ERROR_DISK_FULL}}, false},
        {"disk full, the path 300 characters longer", Cause::FullDisk, false, std::wstring(300, L'y'),
         {{"settings.ini", ERROR_DISK_FULL}, {"corvanta.ini", ERROR_DISK_FULL}}, false},
        {"room for copies only, the path 40 characters longer", Cause::RoomForCopies, false, std::wstring(40, L'x'),
         {{"settings.ini", 0}}, false},
        {"room for copies only, [settings] last, the path 3 characters longer", Cause::RoomForCopies, true, L"abc",
         {{"settings.ini", 0}}, false},
        {"a recorder takes every freed byte, a change of the same length", Cause::Recorder, false, L"\b7",
         {{"settings.ini", ERROR_DISK_FULL}, {"corvanta.ini", ERROR_DISK_FULL}}, false},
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
        if (c.cause == Cause::RoomForCopies) {
            FillDisk();
            FreePages(2);  // one page for the copy of each file as it is
        }
        if (c.cause == Cause::Recorder) StartRecorder();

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
            EXPECT_TRUE(IsRunning(standIns_.Process(running)));
            EXPECT_TRUE(standIns_.StartedElsewhere().empty());
            if (c.cause != Cause::UnsavableLetter) {
                EXPECT_EQ(TextOf(Control(IDC_EDIT_COPY_PATH)), typed);
            }

            // The cause gone, a second confirm saves, restarts and closes as usual.
            StopRecorder();
            FreeAll();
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

}  // namespace
}  // namespace sorelune::e2e
