// The main program's restart on the real process calls, against copies of a
// stand-in program placed in InstallDir and in a folder elsewhere.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "process/main_program.h"
#include "process/process_name.h"
#include "process/unique_handle.h"
#include "tests/e2e/driver.h"
#include "tests/support/files.h"

namespace sorelune::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// What one stand-in wrote about its start: the keys of its complete lines.
using Record = std::map<std::string, std::string>;

Record ParseRecord(const std::string& text) {
    Record record;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const std::string line = text.substr(begin, end - begin);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) record[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return record;
}

unsigned long long FileTimeValue(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::string StandInPath(const char* variable) {
    const char* path = std::getenv(variable);
    return path ? path : "";
}

// Every name a stand-in runs under here: whatever is left of them is ended.
const char* const kStandInNames[] = {"corvanta.exe", "xcorvanta.exe", "corvanta.exe.old.exe"};

// Ids of the running processes with this executable name (any case), in snapshot order.
std::vector<DWORD> ProcessesNamed(const char* name) {
    std::vector<DWORD> pids;
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL read = Process32First(snapshot.get(), &entry); read; read = Process32Next(snapshot.get(), &entry)) {
        if (SameProcessName(entry.szExeFile, name, false)) pids.push_back(entry.th32ProcessID);
    }
    return pids;
}

bool IsRunning(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

class Restart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u);
        ASSERT_FALSE(StandInPath("STANDIN_EXE").empty());
        ASSERT_FALSE(StandInPath("STANDIN_BUSY_EXE").empty());
        EndStandIns();  // left over from a run that was cut short
        ResetInstallDir();
        SetEnvironmentVariableA("CORVANTA_STANDIN_LOG", records_.path().c_str());
        GetCurrentDirectoryA(sizeof(currentDir_), currentDir_);
    }

    void TearDown() override {
        EndStandIns();
        SetCurrentDirectoryA(currentDir_);
        SetEnvironmentVariableA("CORVANTA_STANDIN_LOG", nullptr);
    }

    // A copy of the stand-in (or of its variant named by `variable`) at `path`.
    static void Place(const std::string& path, const char* variable = "STANDIN_EXE") {
        ASSERT_TRUE(CopyFileA(StandInPath(variable).c_str(), path.c_str(), FALSE)) << path;
    }

    // Starts the program at `path` from its own folder, as another launcher
    // would; the process is ended at the latest when the test ends.
    DWORD Start(const std::string& path) {
        const std::string folder = path.substr(0, path.rfind('\\') + 1);
        std::string commandLine = "\"" + path + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &info)) {
            ADD_FAILURE() << "cannot start " << path;
            return 0;
        }
        UniqueHandle thread(info.hThread);
        started_[info.dwProcessId] = UniqueHandle(info.hProcess);
        // Ready once it has recorded itself and reached its loop.
        EXPECT_TRUE(WaitUntil([&] { return RecordOf(info.dwProcessId).count("loopEntered") > 0; })) << path;
        return info.dwProcessId;
    }

    HANDLE Process(DWORD pid) const { return started_.at(pid).get(); }

    Record RecordOf(DWORD pid) const {
        return ParseRecord(ReadFileBytes(records_.path() + std::to_string(pid) + ".txt"));
    }

    // The records of every stand-in started since the test began.
    std::vector<Record> Records() const {
        std::vector<Record> records;
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((records_.path() + "*.txt").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) return records;
        do {
            records.push_back(ParseRecord(ReadFileBytes(records_.path() + entry.cFileName)));
        } while (FindNextFileA(find, &entry));
        FindClose(find);
        return records;
    }

    // Records of processes the test did not start itself: those the restart started.
    std::vector<Record> StartedByRestart() const {
        std::vector<Record> records;
        for (const Record& record : Records()) {
            if (started_.count(std::strtoul(record.at("pid").c_str(), nullptr, 10)) == 0) records.push_back(record);
        }
        return records;
    }

    // Ends every stand-in, the test's own and any the restart started, so that
    // none is left to be taken for the main program by a later test.
    void EndStandIns() {
        for (const char* name : kStandInNames) {
            for (DWORD pid : ProcessesNamed(name)) {
                UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
                if (process && TerminateProcess(process.get(), 99)) WaitForSingleObject(process.get(), 5000);
            }
        }
        for (const auto& [pid, process] : started_) {
            EXPECT_EQ(WaitForSingleObject(process.get(), 5000), WAIT_OBJECT_0) << "stand-in " << pid << " still runs";
        }
        started_.clear();
    }

    TempFolder records_;
    TempFolder elsewhere_;
    std::map<DWORD, UniqueHandle> started_;
    char currentDir_[MAX_PATH] = {};
};

TEST_F(Restart, StartsTheMainProgramWithoutArgumentsInTheToolsFolder) {
    Place(InstallPath(kMainProgramExe));
    // The tool makes its own folder current; the new instance inherits it.
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere_.path().c_str()));
    char toolDir[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof(toolDir), toolDir);

    RestartMainProgram(InstallPath());

    ASSERT_TRUE(WaitUntil([&] { return StartedByRestart().size() == 1; }));
    const Record record = StartedByRestart().front();
    EXPECT_EQ(record.at("exePath"), InstallPath(kMainProgramExe));
    EXPECT_EQ(record.at("commandLine"), "\"" + InstallPath(kMainProgramExe) + "\"");
    EXPECT_EQ(record.at("argc"), "1");
    EXPECT_EQ(record.at("currentDir"), toolDir);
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
        EXPECT_EQ(FindProcessIdByName(kMainProgramExe, true), 0u);

        RestartMainProgram(InstallPath());

        EXPECT_EQ(IsRunning(Process(pid)), !c.ended);
        EndStandIns();
    }
}

TEST_F(Restart, EndsOnlyTheFirstOfTwoInstances) {
    Place(InstallPath(kMainProgramExe));
    Place(elsewhere_.path() + kMainProgramExe);
    const DWORD a = Start(InstallPath(kMainProgramExe));
    const DWORD b = Start(elsewhere_.path() + kMainProgramExe);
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

TEST_F(Restart, MissingExecutableStartsNothing) {
    Place(elsewhere_.path() + kMainProgramExe);
    const DWORD old = Start(elsewhere_.path() + kMainProgramExe);

    const steady_clock::time_point before = steady_clock::now();
    RestartMainProgram(InstallPath());
    const milliseconds took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - before);

    EXPECT_LT(took.count(), 5000);
    EXPECT_FALSE(IsRunning(Process(old)));
    Sleep(500);  // time for a wrongly started program to record itself
    EXPECT_TRUE(StartedByRestart().empty());
    EXPECT_TRUE(ProcessesNamed(kMainProgramExe).empty());
}

TEST_F(Restart, WaitsAtMostOneSecondForTheProgramToBeReady) {
    Place(InstallPath(kMainProgramExe), "STANDIN_BUSY_EXE");

    const steady_clock::time_point before = steady_clock::now();
    RestartMainProgram(InstallPath());
    const milliseconds took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - before);

    // The 100 ms pause and the 1000 ms wait, less a few ms of clock granularity.
    EXPECT_GE(took.count(), 1090);
    EXPECT_LT(took.count(), 5000);
    const std::vector<Record> started = StartedByRestart();
    ASSERT_EQ(started.size(), 1u);
    // It was still busy when the wait gave up.
    EXPECT_EQ(started.front().count("loopEntered"), 0u);
}

TEST_F(Restart, OldInstanceIsGoneBeforeTheNewOneStarts) {
    Place(InstallPath(kMainProgramExe));
    const DWORD old = Start(InstallPath(kMainProgramExe));

    RestartMainProgram(InstallPath());

    ASSERT_FALSE(IsRunning(Process(old)));
    FILETIME created, exited, kernel, user;
    ASSERT_TRUE(GetProcessTimes(Process(old), &created, &exited, &kernel, &user));
    ASSERT_NE(FileTimeValue(exited), 0u);
    ASSERT_TRUE(WaitUntil([&] { return StartedByRestart().size() == 1; }));
    EXPECT_GE(std::stoull(StartedByRestart().front().at("started")), FileTimeValue(exited));
}

}  // namespace
}  // namespace sorelune::e2e
