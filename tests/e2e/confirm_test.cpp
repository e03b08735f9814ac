// The confirm button of the real exe: what it writes where, what it tells
// the operator, and that it restarts the main program only after a full save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/confirm_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

// The folder of the tool's exe, as a current directory reads.
std::string ToolFolder() {
    const std::string exe = EnvironmentValue("SORELUNE_EXE");
    return exe.substr(0, exe.rfind('\\'));
}

struct Expected7 {
    const char* copyPath;
    const char* reserveSpace;
    const char* copyParalls;
    const char* devLogFlag;
    const char* devCount;
    const char* autoOverlay;
    const char* huntPortFlag;
};

void ExpectSevenKeys(const Expected7& e) {
    EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), e.copyPath);
    EXPECT_EQ(ValueIn("settings.ini", "ReserveSpace"), e.reserveSpace);
    EXPECT_EQ(ValueIn("settings.ini", "CopyParalls"), e.copyParalls);
    EXPECT_EQ(ValueIn("settings.ini", "DevLogFlag"), e.devLogFlag);
    EXPECT_EQ(ValueIn("corvanta.ini", "DevCount"), e.devCount);
    EXPECT_EQ(ValueIn("corvanta.ini", "AutoOverlay"), e.autoOverlay);
    EXPECT_EQ(ValueIn("corvanta.ini", "HuntPortFlag"), e.huntPortFlag);
}

using ConfirmTest = ConfirmFixture;

TEST_F(ConfirmTest, TypicalRunSavesTellsRestartsAndCloses) {
    WriteInstallFile("settings.ini",
                     "; written by the main program\r\n[upload]\r\nServer=10.0.0.5\r\n\r\n[settings]\r\nCopyPath=D:\\old\r\n"
                     "ReserveSpace=50\r\nCopyParalls=4\r\nDevLogFlag=0\r\nKeepMe=1\r\n");
    WriteInstallFile("corvanta.ini", "[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=yes\r\n[ports]\r\nCOM1=on\r\n");
    StandIns::Place(InstallPath("corvanta.exe"));
    const DWORD old = standIns_.Start(InstallPath("corvanta.exe"));
    ASSERT_NE(old, 0u);

    Start();
    // The focus starts in the storage path: select it all and type over it.
    PressKey(VK_END);
    PressKey(VK_HOME, /*shift=*/true);
    TypeText(L"D:\\\u91c7\u96c6\\\u65b0");
    ASSERT_TRUE(ClickUntil(Control(IDC_CHECK_DEV_LOG), [&] { return IsCheckedBox(Control(IDC_CHECK_DEV_LOG)); }));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(Control(IDC_EDIT_COPY_PATH)) == "D:\\\xB2\xC9\xBC\xAF\\\xD0\xC2"; }, 3000));

    HWND box = Confirm();
    ExpectSuccessBox(box);
    // Saved before the box; the restart waits for the operator.
    EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), "D:\\\xB2\xC9\xBC\xAF\\\xD0\xC2");
    EXPECT_TRUE(IsRunning(standIns_.Process(old)));
    DismissMessageBox(box);
    ExpectExitZero();

    ExpectSevenKeys({"D:\\\xB2\xC9\xBC\xAF\\\xD0\xC2", "50", "4", "1", "8", "1", "0"});
    // Everything else in both files is still there.
    EXPECT_TRUE(HasLine("settings.ini", "; written by the main program"));
    EXPECT_EQ(ValueIn("settings.ini", "KeepMe"), "1");
    char server[64] = {};
    GetPrivateProfileStringA("upload", "Server", "", server, sizeof(server), InstallPath("settings.ini").c_str());
    EXPECT_STREQ(server, "10.0.0.5");
    GetPrivateProfileStringA("ports", "COM1", "", server, sizeof(server), InstallPath("corvanta.ini").c_str());
    EXPECT_STREQ(server, "on");

    EXPECT_FALSE(IsRunning(standIns_.Process(old)));
    const std::vector<StandInRecord> started = standIns_.StartedElsewhere();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].at("argc"), "1");
    EXPECT_EQ(lstrcmpiA(started[0].at("currentDir").c_str(), ToolFolder().c_str()), 0)
        << started[0].at("currentDir") << " vs " << ToolFolder();
}

struct SaveCase {
    const char* name;
    std::string settingsIni;
    std::string corvantaIni;
    Expected7 expected;
    bool emptyKeyLines;  // the four texts saved as bare "Key=" lines
};

std::string Long20000() {
    std::string value;
    for (int i = 0; i < 20000; ++i) value += static_cast<char>('a' + i % 26);
    return value;
}

TEST_F(ConfirmTest, SavesAllSevenKeysAsTheBoxesShowThem) {
    static const std::string longValue = Long20000();
    const SaveCase cases[] = {
        {"no files, all boxes empty", "", "", {"", "", "", "0", "", "0", "0"}, true},
        {"flags read as yes, 1 and 0 are saved as 0, 1 and 0",
         "[settings]\r\nDevLogFlag=yes\r\n", "[settings]\r\nAutoOverlay=1\r\nHuntPortFlag=0\r\n",
         {"", "", "", "0", "", "1", "0"}, false},
        {"a 20,000-byte value saved untouched comes back whole",
         "[settings]\r\nCopyPath=" + longValue + "\r\nCopyParalls=x9\r\n", "[settings]\r\nDevCount= 3\r\n",
         {longValue.c_str(), "", "x9", "0", "3", "0", "0"}, false},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInstallDir();
        if (!c.settingsIni.empty()) WriteInstallFile("settings.ini", c.settingsIni);
        if (!c.corvantaIni.empty()) WriteInstallFile("corvanta.ini", c.corvantaIni);
        Start();
        HWND box = Confirm();
        ExpectSuccessBox(box);
        DismissMessageBox(box);
        DismissNotStartedWarning();  // no main program is installed here
        ExpectExitZero();
        ExpectSevenKeys(c.expected);
        if (c.emptyKeyLines) {
            for (const char* line : {"CopyPath=", "ReserveSpace=", "CopyParalls="}) {
                EXPECT_TRUE(HasLine("settings.ini", line)) << line;
            }
            EXPECT_TRUE(HasLine("corvanta.ini", "DevCount="));
        }
        tool_.reset();
    }
}

TEST_F(ConfirmTest, ClosesWhetherOrNotTheMainProgramRunsOrExists) {
    const struct {
        const char* name;
        bool installed;
        std::size_t expectStarted;
    } cases[] = {
        {"installed, not running", true, 1},
        {"executable missing", false, 0},
    };
    bool bySpace = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIns_.EndAll();  // first: a running copy would keep its exe in InstallDir
        ResetInstallDir();
        if (c.installed) StandIns::Place(InstallPath("corvanta.exe"));
        Start();
        HWND box = Confirm(bySpace = !bySpace);  // the one by Space, the other by a click
        ExpectSuccessBox(box);
        DismissMessageBox(box);
        if (!c.installed) DismissNotStartedWarning();
        ExpectExitZero();
        Sleep(300);  // time for a wrongly started program to record itself
        EXPECT_EQ(standIns_.StartedElsewhere().size(), c.expectStarted);
        tool_.reset();
    }
}

TEST_F(ConfirmTest, AFailedSaveIsReportedAndNothingIsRestartedOrLost) {
    const TempFolder elsewhere;
    const std::string settingsIni = "; kept\r\n[settings]\r\nCopyPath=D:\\old\r\nDevLogFlag=1\r\n[upload]\r\nServer=x\r\n";
    const struct {
        const char* name;
        void (*cause)();
        void (*mend)();
        std::vector<std::pair<std::string, DWORD>> failedFiles;
    } cases[] = {
        // Both files or neither: settings.ini, which could be written, stays as it was.
        {"a folder where corvanta.ini should be",
         [] { CreateDirectoryA(InstallPath("corvanta.ini").c_str(), nullptr); },
         [] { RemoveDirectoryA(InstallPath("corvanta.ini").c_str()); },
         {{InstallPath("corvanta.ini"), ERROR_ACCESS_DENIED}}},
        {"InstallDir missing", [] { RemoveTree(InstallPath()); },
         [] { CreateDirectoryA(InstallPath().c_str(), nullptr); },
         {{InstallPath("settings.ini"), ERROR_PATH_NOT_FOUND}, {InstallPath("corvanta.ini"), ERROR_PATH_NOT_FOUND}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIns_.EndAll();  // first: a running copy would keep its exe in InstallDir
        ResetInstallDir();
        WriteInstallFile("settings.ini", settingsIni);
        // The running main program lives elsewhere, so that the cause cannot touch it.
        StandIns::Place(elsewhere.path() + "corvanta.exe");
        const DWORD running = standIns_.Start(elsewhere.path() + "corvanta.exe");
        c.cause();

        Start();
        PressKey(VK_TAB);  // 采集口
        TypeText(L"12");
        ASSERT_TRUE(
            ClickUntil(Control(IDC_CHECK_AUTO_OVERLAY), [&] { return IsCheckedBox(Control(IDC_CHECK_AUTO_OVERLAY)); }));

        HWND box = Confirm();
        std::string expected = Gbk(kSaveFailedText);
        for (const auto& [path, error] : c.failedFiles) expected += "\r\n" + FailureLine(path, error);
        ExpectFailureBox(box, expected);
        DismissMessageBox(box);

        // The window stays, with what the operator entered; the main program is left alone.
        ExpectStillOpen();
        EXPECT_EQ(TextOf(Control(IDC_EDIT_DEV_COUNT)), "12");
        EXPECT_TRUE(IsCheckedBox(Control(IDC_CHECK_AUTO_OVERLAY)));
        EXPECT_TRUE(IsRunning(standIns_.Process(running)));
        EXPECT_TRUE(standIns_.StartedElsewhere().empty());
        if (FileExists(InstallPath())) {
            EXPECT_EQ(ReadInstallFile("settings.ini"), settingsIni);
            EXPECT_EQ(StrayFiles(), std::vector<std::string>());
        }

        // Mended, a second confirm goes through.
        c.mend();
        box = Confirm();
        ExpectSuccessBox(box);
        DismissMessageBox(box);
        DismissNotStartedWarning();  // the one running elsewhere was ended; InstallDir holds none
        ExpectExitZero();
        EXPECT_EQ(ValueIn("corvanta.ini", "DevCount"), "12");
        EXPECT_EQ(ValueIn("corvanta.ini", "AutoOverlay"), "1");
        EXPECT_FALSE(IsRunning(standIns_.Process(running)));
        EXPECT_EQ(StrayFiles(), std::vector<std::string>());
        tool_.reset();
    }
}

TEST_F(ConfirmTest, AfterARefusedSaveTheKeyboardIsTheWindowsAgain) {
    const TempFolder elsewhere;
    StandIns::Place(elsewhere.path() + "corvanta.exe");
    const struct {
        const char* name;
        bool readOnly;               // settings.ini read-only, so that its save is refused
        const wchar_t* typedAtEnd;   // after the storage path, before the confirm
        int focusAfter;              // where the box leaves the keyboard
        bool tabFirst;               // Tab from there to the storage path before typing
    } cases[] = {
        // Back where it was: the button just clicked.
        {"settings.ini read-only", true, L"", IDC_BUTTON_CONFIRM, true},
        // On the box the message names, its text selected: typing replaces it.
        {"a Thai letter in the storage path", false, L"\u0e01", IDC_EDIT_COPY_PATH, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIns_.EndAll();
        ResetInstallDir();
        WriteInstallFile("settings.ini", "[settings]\r\nCopyPath=D:\\old\r\n");
        const std::string settingsIni = InstallPath("settings.ini");
        if (c.readOnly) {
            ASSERT_TRUE(SetFileAttributesA(settingsIni.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        // Another program's window, which the system may activate once the box is gone.
        ASSERT_NE(standIns_.Start(elsewhere.path() + "corvanta.exe"), 0u);

        Start();
        PressKey(VK_END);
        TypeText(c.typedAtEnd);
        HWND box = Confirm();
        EXPECT_EQ(ReadMessageBox(box).caption, Gbk(kSaveFailedCaption));
        DismissMessageBox(box);

        // Nothing here activates the window: what is typed now reaches it as it is.
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == tool_->window(); }, 3000))
            << "the window is not active after the box";
        EXPECT_TRUE(WaitUntil([&] { return tool_->Focus() == Control(c.focusAfter); }, 3000));
        if (c.tabFirst) PressKey(VK_TAB);
        TypeText(L"E:\\new");
        EXPECT_TRUE(WaitUntil([&] { return TextOf(Control(IDC_EDIT_COPY_PATH)) == "E:\\new"; }, 3000))
            << TextOf(Control(IDC_EDIT_COPY_PATH));

        tool_.reset();
        SetFileAttributesA(settingsIni.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
}  // namespace sorelune::e2e
