// The main program's restart on the real process calls, against copies of a
// stand-in program placed in InstallDir and in a folder elsewhere.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "process/main_program.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/standin.h"
#include "tests/support/files.h"

namespace sorelune::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

unsigned long long FileTimeValue(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// RestartMainProgram runs inside the test process here, so the folder this process has as current
// is the one a new program inherits.
class Restart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u);
        ResetInstallDir();
        GetCurrentDirectoryA(sizeof(currentDir_), currentDir_);
    }

    // Leaves elsewhere_ before the fixture's members are destroyed, since Windows does not remove
    // a folder that is some process's current directory.
    void TearDown() override { SetCurrentDirectoryA(currentDir_); }

    static void Place(const std::string& path, const char* variable = "STANDIN_EXE") {
        StandIns::Place(path, variable);
    }
    DWORD Start(const std::string& path) { return standIns_.Start(path); }
    HANDLE Process(DWORD pid) const { return standIns_.Process(pid); }
    // Leaves out the instances a test began through Start(), so a count of 1 means the restart
    // itself started one program.
    std::vector<StandInRecord> StartedByRestart() const { return standIns_.StartedElsewhere(); }
    void EndStandIns() { standIns_.EndAll(); }

    StandIns standIns_;
    TempFolder elsewhere_;
    char currentDir_[MAX_PATH] = {};
};

TEST_F(Restart, StartsTheMainProgramWithoutArgumentsInTheToolsFolder) {
    Place(InstallPath(kMainProgramExe));
    // The tool makes its own folder current; the new instance inherits it.
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere_.path().c_str()));
    // Read back from the system because elsewhere_.path() ends in a separator, which the current
    // directory is reported without.
    char toolDir[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof(toolDir), toolDir);

    RestartMainProgram(InstallPath());

    ASSERT_TRUE(WaitUntil([&] { return StartedByRestart().size() == 1; }));
    const StandInRecord record = StartedByRestart().front();
    EXPECT_EQ(record.at("exePath"), InstallPath(kMainProgramExe));
    EXPECT_EQ(record.at("commandLine"), "\"" + InstallPath(kMainProgramExe) + "\"");
    EXPECT_EQ(record.at("argc"), "1");
    EXPECT_EQ(record.at("currentDir"), toolDir);
    // The showWindow value counts only when this flag is set, so both are checked.
    EXPECT_TRUE(std::stoul(record.at("startFlags")) & STARTF_USESHOWWINDOW);
    EXPECT_EQ(record.at("showWindow"), std::to_string(SW_SHOWNORMAL));
}

TEST_F(Restart, EndsTheMainProgramByItsWholeNameInAnyCase) {
    const struct {
        const char* exe;
        bool ended;
    } cases[] = {
        {"CORVANTA.EXE", true},
        {"Corvanta.exe", true},
        {"xcorvanta.exe", false},
        {"corvanta.exe.old.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe);
        // A folder of its own: file names differing only in case are one file.
        const TempFolder folder;
        Place(folder.path() + c.exe);
        const DWORD pid = Start(folder.path() + c.exe);
        ASSERT_NE(pid, 0u);
        // The snapshot shows the name as spelt on disk, so the case really differs.
        ASSERT_EQ(FindProcessIdByName(c.exe, true), pid);
        // No case is spelt exactly like kMainProgramExe, so the first two can be ended only by a
        // match that ignores case.
        EXPECT_EQ(FindProcessIdByName(kMainProgramExe, true), 0u);

        // InstallDir holds no program in this test, so nothing new starts and only the ending is
        // checked.
        RestartMainProgram(InstallPath());

        EXPECT_EQ(IsRunning(Process(pid)), !c.ended);
        // Must come before the folder goes at the end of the pass: Windows does not delete the
        // file of a running program.
        EndStandIns();
    }
}

TEST_F(Restart, EndsOnlyTheFirstOfTwoInstances) {
    Place(InstallPath(kMainProgramExe));
    Place(elsewhere_.path() + kMainProgramExe);
    const DWORD a = Start(InstallPath(kMainProgramExe));
    const DWORD b = Start(elsewhere_.path() + kMainProgramExe);
    // Which instance counts as first follows the system's process list, not the order of starting,
    // so it is read before the restart and either order is accepted.
    const std::vector<DWORD> order = ProcessesNamed(kMainProgramExe);
    ASSERT_EQ(order.size(), 2u);
    const DWORD first = order[0];
    const DWORD second = order[1];
    ASSERT_TRUE((first == a && second == b) || (first == b && second == a));

    RestartMainProgram(InstallPath());

    EXPECT_FALSE(IsRunning(Process(first)));
    EXPECT_TRUE(IsRunning(Process(second)));
    ASSERT_TRUE(WaitUntil([&] { return StartedByRestart().size() == 1; }));
    EXPECT_EQ(StartedByRestart().front().at("exePath"), InstallPath(kMainProgramExe));
}

// The old instance runs from elsewhere_, so there is one to end but no file in InstallDir to
// start. It is ended all the same, before the start fails.
TEST_F(Restart, MissingExecutableStartsNothing) {
    Place(elsewhere_.path() + kMainProgramExe);
    const DWORD old = Start(elsewhere_.path() + kMainProgramExe);

    const steady_clock::time_point before = steady_clock::now();
    const RestartOutcome outcome = RestartMainProgram(InstallPath());
    const milliseconds took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - before);

    EXPECT_LT(took.count(), 5000);
    EXPECT_EQ(outcome.failure, RestartFailure::NotStarted);
    EXPECT_EQ(outcome.program, Widen(InstallPath(kMainProgramExe)));
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(IsRunning(Process(old)));
    Sleep(500);  // time for a wrongly started program to record itself
    EXPECT_TRUE(StartedByRestart().empty());
    EXPECT_TRUE(ProcessesNamed(kMainProgramExe).empty());
}

TEST_F(Restart, StartsNoSecondInstanceBesideOneThatMayNotBeEnded) {
    Place(InstallPath(kMainProgramExe), "STANDIN_STUBBORN_EXE");
    const DWORD old = Start(InstallPath(kMainProgramExe));
    ASSERT_EQ(standIns_.RecordOf(old).at("terminateDenied"), "1");

    const RestartOutcome outcome = RestartMainProgram(InstallPath());

    EXPECT_EQ(outcome.failure, RestartFailure::NotEnded);
    EXPECT_EQ(outcome.program, Widen(InstallPath(kMainProgramExe)));
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsRunning(Process(old)));
    Sleep(500);  // time for a wrongly started program to record itself
    EXPECT_TRUE(StartedByRestart().empty());
}

TEST_F(Restart, WaitsAtMostOneSecondForTheProgramToBeReady) {
    Place(InstallPath(kMainProgramExe), "STANDIN_BUSY_EXE");

    const steady_clock::time_point before = steady_clock::now();
    const RestartOutcome outcome = RestartMainProgram(InstallPath());
    const milliseconds took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - before);

    // The 100 ms pause and the 1000 ms wait, less a few ms of clock granularity.
    EXPECT_GE(took.count(), 1090);
    EXPECT_LT(took.count(), 5000);
    // Not ready in time is no failure: it was started.
    EXPECT_FALSE(outcome.failed());
    // Read once and without waiting: the record must exist by now, and a later reading could
    // already contain loopEntered.
    const std::vector<StandInRecord> started = StartedByRestart();
    ASSERT_EQ(started.size(), 1u);
    // It was still busy when the wait gave up.
    EXPECT_EQ(started.front().count("loopEntered"), 0u);
}

TEST_F(Restart, OldInstanceIsGoneBeforeTheNewOneStarts) {
    Place(InstallPath(kMainProgramExe));
    const DWORD old = Start(InstallPath(kMainProgramExe));

    EXPECT_FALSE(RestartMainProgram(InstallPath()).failed());

    ASSERT_FALSE(IsRunning(Process(old)));
    FILETIME created, exited, kernel, user;
    ASSERT_TRUE(GetProcessTimes(Process(old), &created, &exited, &kernel, &user));
    // A zero exit time would let the last comparison hold for any start time.
    ASSERT_NE(FileTimeValue(exited), 0u);
    ASSERT_TRUE(WaitUntil([&] { return StartedByRestart().size() == 1; }));
    // Equal times pass, as the system clock may not advance between the two events.
    EXPECT_GE(std::stoull(StartedByRestart().front().at("started")), FileTimeValue(exited));
}

}  // namespace
}  // namespace sorelune::e2e
