// Stand-in helpers on the real process calls.
#include "tests/e2e/standin.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "process/process_name.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/this_machine.h"
#include "tests/support/environment.h"

namespace sorelune::e2e {

StandInRecord ParseStandInRecord(const std::string& text) {
    StandInRecord record;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const std::string line = text.substr(begin, end - begin);
        const std::size_t equals = line.find('=');
        // Splits at the first equals sign, so "a=b=c" stores "b=c" under "a". A line without one
        // is dropped, and a repeated key keeps its last value.
        if (equals != std::string::npos) record[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return record;
}

std::vector<DWORD> ProcessesNamed(const char* name) {
    std::vector<DWORD> pids;
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is filled in, and the list would come back empty.
    entry.dwSize = sizeof(entry);
    for (BOOL read = Process32First(snapshot.get(), &entry); read; read = Process32Next(snapshot.get(), &entry)) {
        if (SameProcessName(entry.szExeFile, name, false)) pids.push_back(entry.th32ProcessID);
    }
    return pids;
}

// A process handle is signalled once the process has ended, so a zero wait that times out means it
// still runs. The handle needs the SYNCHRONIZE right.
bool IsRunning(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

namespace {

// Every name a stand-in runs under in the tests.
const char* const kStandInNames[] = {"corvanta.exe", "xcorvanta.exe", "corvanta.exe.old.exe"};

std::string StandInPath(const char* variable) { return EnvironmentValue(variable); }

}  // namespace

StandIns::StandIns() {
    SetEnvironmentVariableA("CORVANTA_STANDIN_LOG", records_.path().c_str());
    // Manual-reset: set, it stops every stubborn stand-in until EndAll is done.
    const std::string stopName = "sorelune-standin-stop-" + std::to_string(GetCurrentProcessId());
    // The process id in the name keeps two test programs running at once from sharing an event.
    stop_.reset(CreateEventA(nullptr, TRUE, FALSE, stopName.c_str()));
    EXPECT_TRUE(stop_) << "no stop event: a stubborn stand-in would outlive its test by a minute";
    SetEnvironmentVariableA("CORVANTA_STANDIN_STOP", stopName.c_str());
    EndAll();
}

StandIns::~StandIns() {
    // Runs while the event and the record folder still exist, since members are destroyed only
    // after this body.
    EndAll();
    SetEnvironmentVariableA("CORVANTA_STANDIN_STOP", nullptr);
    SetEnvironmentVariableA("CORVANTA_STANDIN_LOG", nullptr);
}

void StandIns::Place(const std::string& path, const char* variable) {
    const std::string source = StandInPath(variable);
    ASSERT_FALSE(source.empty()) << variable << " is not set";
    // FALSE lets the copy replace a file already at the path.
    ASSERT_TRUE(CopyFileA(source.c_str(), path.c_str(), FALSE)) << path;
}

DWORD StandIns::Start(const std::string& path) {
    const std::string folder = path.substr(0, path.rfind('\\') + 1);
    // The quotes keep a path with spaces in one piece, and CreateProcessA wants a writable buffer.
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &info)) {
        ADD_FAILURE() << "cannot start " << path;
        return 0;
    }
    UniqueHandle thread(info.hThread);
    // While this handle is open the system cannot give the id to another process, so the id stays
    // a sound key for the map and the record.
    started_[info.dwProcessId] = UniqueHandle(info.hProcess);
    EXPECT_TRUE(WaitUntil([&] { return RecordOf(info.dwProcessId).count("loopEntered") > 0; })) << path;
    return info.dwProcessId;
}

StandInRecord StandIns::RecordOf(DWORD pid) const {
    return ParseStandInRecord(ReadFileBytes(records_.path() + std::to_string(pid) + ".txt"));
}

std::vector<StandInRecord> StandIns::Records() const {
    std::vector<StandInRecord> records;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((records_.path() + "*.txt").c_str(), &entry);
    // No record yet is a normal case and gives an empty list.
    if (find == INVALID_HANDLE_VALUE) return records;
    do {
        records.push_back(ParseStandInRecord(ReadFileBytes(records_.path() + entry.cFileName)));
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return records;
}

std::vector<StandInRecord> StandIns::StartedElsewhere() const {
    std::vector<StandInRecord> records;
    for (const StandInRecord& record : Records()) {
        const auto pid = record.find("pid");
        // A record without a pid line cannot be attributed to anyone and is left out.
        if (pid != record.end() && started_.count(std::strtoul(pid->second.c_str(), nullptr, 10)) == 0) {
            records.push_back(record);
        }
    }
    return records;
}

void StandIns::EndAll() {
    ExitUnlessMayTouch();  // it ends every process of the main program's name
    if (stop_) SetEvent(stop_.get());
    for (const char* name : kStandInNames) {
        for (DWORD pid : ProcessesNamed(name)) {
            UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
            // TerminateProcess returns before the process is gone, hence the wait. One that cannot
            // be opened or terminated is passed over here and caught by the checks below.
            if (process && TerminateProcess(process.get(), 99)) WaitForSingleObject(process.get(), 5000);
        }
    }
    for (const auto& [pid, process] : started_) {
        EXPECT_EQ(WaitForSingleObject(process.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0))
            << "stand-in " << pid << " still runs";
    }
    started_.clear();
    // Once no stubborn one is left: the next is started after this.
    for (const char* name : kStandInNames) {
        // Looks by name again, which also covers instances the tool started and for which no
        // handle is held here.
        EXPECT_TRUE(WaitUntil([&] { return ProcessesNamed(name).empty(); }, 5000)) << name << " still runs";
    }
    if (stop_) ResetEvent(stop_.get());
    // Their records go too, so that a later case counts only its own starts.
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((records_.path() + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // The pattern also matches the "." and ".." entries, which are directories.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((records_.path() + entry.cFileName).c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

}  // namespace sorelune::e2e
