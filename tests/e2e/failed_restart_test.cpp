// A confirm whose restart of the main program fails, on the real exe: the
// settings are saved, the operator is warned which program did not end or
// start and why, no second instance runs beside one that could not be
// ended, and the tool still closes with 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/main_program.h"
#include "tests/e2e/confirm_fixture.h"
#include "tests/support/files.h"
#include "ui/restart_warning.h"

namespace sorelune::e2e {
namespace {

class FailedRestart : public ConfirmFixture {
protected:
    // Confirms, dismisses the success box and returns the box that follows.
    HWND ConfirmAndDismissSuccess() {
        Start();
        HWND box = Confirm();
        ExpectSuccessBox(box);
        DismissMessageBox(box);
        HWND warning = tool_->WaitForMessageBox();
        EXPECT_NE(warning, nullptr) << "no warning after a failed restart";
        return warning;
    }
};

TEST_F(FailedRestart, WarnsWhichProgramDidNotStartAndWhy) {
    const TempFolder elsewhere;
    const struct {
        const char* name;
        bool running;         // a main program runs, from another folder
        const char* install;  // what InstallDir holds as corvanta.exe, or null
    } cases[] = {
        {"corvanta.exe missing, none running", false, nullptr},
        {"the running one ended, no corvanta.exe", true, nullptr},
        {"corvanta.exe a text file", true, "not a program\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIns_.EndAll();
        ResetInstallDir();
        WriteInstallFile("settings.ini", "[settings]\r\nCopyPath=D:\\old\r\n");
        DWORD old = 0;
        if (c.running) {
            StandIns::Place(elsewhere.path() + kMainProgramExe);
            old = standIns_.Start(elsewhere.path() + kMainProgramExe);
            ASSERT_NE(old, 0u);
        }
        if (c.install) WriteInstallFile(kMainProgramExe, c.install);

        HWND warning = ConfirmAndDismissSuccess();
        ASSERT_NE(warning, nullptr);
        ExpectRestartWarning(warning, kNotStartedText, InstallPath(kMainProgramExe));
        // The settings were saved all the same.
        EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), "D:\\old");
        EXPECT_EQ(ValueIn("corvanta.ini", "DevCount"), "");
        if (c.running) {
            EXPECT_FALSE(IsRunning(standIns_.Process(old)));
        }
        EXPECT_TRUE(ProcessesNamed(kMainProgramExe).empty());

        DismissMessageBox(warning);
        ExpectExitZero();
        Sleep(300);  // time for a wrongly started program to record itself
        EXPECT_TRUE(standIns_.StartedElsewhere().empty());
        tool_.reset();
    }
}

TEST_F(FailedRestart, LeavesAProgramThatMayNotBeEndedAloneAndStartsNoSecond) {
    StandIns::Place(InstallPath(kMainProgramExe), "STANDIN_STUBBORN_EXE");
    const DWORD old = standIns_.Start(InstallPath(kMainProgramExe));
    ASSERT_NE(old, 0u);
    ASSERT_EQ(standIns_.RecordOf(old).at("terminateDenied"), "1");
    {
        UniqueHandle opened(OpenProcess(PROCESS_TERMINATE, FALSE, old));
        ASSERT_FALSE(opened) << "the stand-in's DACL does not keep others from ending it";
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }

    HWND warning = ConfirmAndDismissSuccess();
    ASSERT_NE(warning, nullptr);
    ExpectRestartWarning(warning, kNotEndedText, InstallPath(kMainProgramExe));
    DismissMessageBox(warning);
    ExpectExitZero();

    Sleep(300);  // time for a wrongly started program to record itself
    EXPECT_TRUE(IsRunning(standIns_.Process(old)));
    EXPECT_EQ(ProcessesNamed(kMainProgramExe), std::vector<DWORD>{old});
    EXPECT_TRUE(standIns_.StartedElsewhere().empty());
    // The fixture's stand-ins stop it on their event, whatever happened above.
}

}  // namespace
}  // namespace sorelune::e2e
