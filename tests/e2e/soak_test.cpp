// Many runs in a row, as on a machine that is never rebooted: the real exe
// started and confirmed again and again against the stand-in main program,
// and the restart's calls repeated in one process without its handles growing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/main_program.h"
#include "base/unique_handle.h"
#include "tests/e2e/confirm_fixture.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

constexpr int kRounds = 200;

unsigned long long Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// When the process started, on the same clock; 0 if it cannot be asked.
unsigned long long StartOf(DWORD pid) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    FILETIME created, exited, kernel, user;
    if (!process || !GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

using SoakTest = ConfirmFixture;

TEST_F(SoakTest, EveryConfirmOfManyInARowSavesRestartsAndExits) {
    WriteInstallFile("settings.ini", "; kept\r\n[settings]\r\nCopyPath=D:\\start\r\n[other]\r\nK=v\r\n");
    StandIns::Place(InstallPath(kMainProgramExe));
    ASSERT_NE(standIns_.Start(InstallPath(kMainProgramExe)), 0u);

    for (int run = 1; run <= kRounds && !HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::wstring number = std::to_wstring(run);
        const std::string path = "D:\\\xB2\xC9\xBC\xAF\\" + std::to_string(run);  // D:\采集\<run>
        const unsigned long long runStart = Now();
        Start();
        // The focus starts in the storage path: type over it, then over the port count.
        PressKey(VK_END);
        PressKey(VK_HOME, /*shift=*/true);
        TypeText(L"D:\\\u91c7\u96c6\\" + number);
        PressKey(VK_TAB);
        PressKey(VK_END);
        PressKey(VK_HOME, /*shift=*/true);
        TypeText(number);
        const bool logOn = !IsCheckedBox(Control(IDC_CHECK_DEV_LOG));
        ASSERT_TRUE(
            ClickUntil(Control(IDC_CHECK_DEV_LOG), [&] { return IsCheckedBox(Control(IDC_CHECK_DEV_LOG)) == logOn; }));
        ASSERT_TRUE(WaitUntil([&] {
            return TextOf(Control(IDC_EDIT_COPY_PATH)) == path &&
                   TextOf(Control(IDC_EDIT_DEV_COUNT)) == std::to_string(run) &&
                   IsCheckedBox(Control(IDC_CHECK_DEV_LOG)) == logOn;
        }, 5000)) << TextOf(Control(IDC_EDIT_COPY_PATH));

        HWND box = Confirm();
        ExpectSuccessBox(box);
        DismissMessageBox(box);
        ExpectExitZero();
        EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), path);
        EXPECT_EQ(ValueIn("corvanta.ini", "DevCount"), std::to_string(run));
        EXPECT_EQ(ValueIn("settings.ini", "DevLogFlag"), logOn ? "1" : "0");
        // One main program, started by this run (process ids come round again, so not told by id).
        EXPECT_TRUE(WaitUntil([] { return ProcessesNamed(kMainProgramExe).size() == 1; }, 5000))
            << ProcessesNamed(kMainProgramExe).size() << " main programs run";
        const std::vector<DWORD> running = ProcessesNamed(kMainProgramExe);
        if (running.size() == 1) {
            EXPECT_GE(StartOf(running[0]), runStart) << "the main program was not restarted";
        }
        tool_.reset();
    }

    // The last values, everything else still there, and one main program: the last one started.
    EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), "D:\\\xB2\xC9\xBC\xAF\\" + std::to_string(kRounds));
    EXPECT_EQ(ValueIn("corvanta.ini", "DevCount"), std::to_string(kRounds));
    EXPECT_EQ(ValueIn("settings.ini", "DevLogFlag"), kRounds % 2 ? "1" : "0");
    for (const char* key : {"ReserveSpace", "CopyParalls"}) EXPECT_EQ(ValueIn("settings.ini", key), "") << key;
    for (const char* key : {"AutoOverlay", "HuntPortFlag"}) EXPECT_EQ(ValueIn("corvanta.ini", key), "0") << key;
    EXPECT_NE(ReadInstallFile("settings.ini").find("; kept"), std::string::npos);
    char other[16] = {};
    GetPrivateProfileStringA("other", "K", "", other, sizeof(other), InstallPath("settings.ini").c_str());
    EXPECT_STREQ(other, "v");
    EXPECT_EQ(ProcessesNamed(kMainProgramExe).size(), 1u);
}

// The handles open in this process, found one by one: every handle value
// the platform knows. Wine's GetProcessHandleCount succeeds but reports 0.
DWORD CountOpenHandles() {
    DWORD count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

DWORD ReportedHandleCount() {
    DWORD count = 0;
    EXPECT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &count));
    return count;
}

// What one WaitForInputIdle call itself leaves open in the caller. Wine's
// leaves an event handle behind on every call; that much is the platform's.
DWORD HandlesKeptByWaitForInputIdle(DWORD pid) {
    const DWORD before = CountOpenHandles();
    {
        UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid));
        (void)WaitForInputIdle(process.get(), 1000);  // long ready: returns at once
    }
    return CountOpenHandles() - before;
}

TEST_F(SoakTest, RestartCallsKeepNoHandleOpen) {
    StandIns::Place(InstallPath(kMainProgramExe));
    const auto round = [](int i) {
        RestartMainProgram(InstallPath());
        const DWORD pid = FindProcessIdByName(kMainProgramExe, false);
        EXPECT_NE(pid, 0u);
        // Every other round ends it here, so that the next restart has none to end.
        if (i % 2 == 1) {
            EXPECT_TRUE(TerminateProcessById(pid));
        }
        return pid;
    };
    // The first calls may leave the platform's own caches open; they do not count.
    round(1);
    const DWORD kept = HandlesKeptByWaitForInputIdle(round(2));
    EXPECT_LE(kept, 1u);
    const DWORD reported = ReportedHandleCount();
    const DWORD counted = CountOpenHandles();
    ASSERT_GT(counted, 0u);

    for (int i = 1; i <= kRounds && !HasFailure(); ++i) round(i);

    // Each restart waits once for the new instance to be ready.
    EXPECT_EQ(CountOpenHandles(), counted + kRounds * kept);
    if (reported > 0) {
        EXPECT_EQ(ReportedHandleCount(), reported + kRounds * kept);
    }
    EXPECT_EQ(ProcessesNamed(kMainProgramExe).size(), 1u);
}

}  // namespace
}  // namespace sorelune::e2e
