// On Windows itself every end-to-end program and the benchmark refuse to
// run unless told that the machine is a disposable one, and they touch
// nothing before they do: here each is started as if on Windows, against
// a filled install folder and a running main program.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "process/main_program.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/standin.h"
#include "tests/e2e/this_machine.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"

namespace sorelune::e2e {
namespace {

// The files that differ between two listings of InstallDir: gone, new or changed.
std::string ChangedFiles(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after) {
    std::string changed;
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != bytes) changed += " " + name;
    }
    for (const auto& file : after) {
        if (before.count(file.first) == 0) changed += " " + file.first;
    }
    return changed;
}

// The programs to check, from GUARDED_PROGRAMS (Windows paths, '|' between them).
std::vector<std::string> GuardedPrograms() {
    std::vector<std::string> programs;
    const std::string list = EnvironmentValue("GUARDED_PROGRAMS");
    for (std::size_t begin = 0; begin < list.size();) {
        std::size_t end = list.find('|', begin);
        if (end == std::string::npos) end = list.size();
        if (end > begin) programs.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return programs;
}

struct Finished {
    bool started = false;
    bool ended = false;
    DWORD exitCode = 0;
    std::string output;  // stdout and stderr together
};

// Runs the program with the given variables set (an empty value removes
// one) and reads what it writes until it ends or 30 s have passed.
Finished RunWith(const std::string& path, const std::map<std::string, std::string>& variables) {
    Finished run;
    std::map<std::string, std::string> saved;
    for (const auto& [name, value] : variables) {
        saved[name] = EnvironmentValue(name.c_str());
        SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inheritable, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    UniqueHandle reader(readEnd);
    UniqueHandle writer(writeEnd);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer.get();
    startup.hStdError = writer.get();
    PROCESS_INFORMATION info = {};
    std::string commandLine = "\"" + path + "\"";
    const bool started = CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &info) != FALSE;
    for (const auto& [name, value] : saved) SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
    writer.reset();
    if (!started) return run;
    run.started = true;
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);

    const ULONGLONG end = GetTickCount64() + 30000;
    for (;;) {
        DWORD waiting = 0;
        while (PeekNamedPipe(reader.get(), nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            char chunk[4096];
            DWORD got = 0;
            if (!ReadFile(reader.get(), chunk, sizeof(chunk), &got, nullptr) || got == 0) break;
            run.output.append(chunk, got);
        }
        if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) break;
        if (GetTickCount64() >= end) {
            TerminateProcess(process.get(), 99);
            WaitForSingleObject(process.get(), 5000);
            return run;
        }
        Sleep(10);
    }
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(reader.get(), chunk, sizeof(chunk), &got, nullptr) && got > 0) run.output.append(chunk, got);
    run.ended = GetExitCodeProcess(process.get(), &run.exitCode) != FALSE;
    return run;
}

TEST(Guard, OnWindowsItselfEveryEndToEndProgramRefusesBeforeTouchingAnything) {
    ASSERT_EQ(GetACP(), 936u);
    StandIns standIns;
    ResetInstallDir();
    WriteInstallFile("settings.ini", "; the main program's\r\n[settings]\r\nCopyPath=D:\\keep\r\nDevLogFlag=1\r\n");
    WriteInstallFile("corvanta.ini", "[settings]\r\nDevCount=8\r\n");
    StandIns::Place(InstallPath(kMainProgramExe));
    const DWORD running = standIns.Start(InstallPath(kMainProgramExe));
    ASSERT_NE(running, 0u);
    const auto before = InstallDirContent();

    const std::vector<std::string> programs = GuardedPrograms();
    ASSERT_FALSE(programs.empty()) << "GUARDED_PROGRAMS names no program";
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        // As on a Windows machine where the variable was never set.
        const Finished run = RunWith(program, {{kAsIfOnWindowsVariable, "1"}, {kThisMachineVariable, ""}});
        ASSERT_TRUE(run.started) << "cannot start it";
        EXPECT_TRUE(run.ended) << "it did not end within 30 s";
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(kRefusedExitCode)) << run.output;
        EXPECT_NE(run.output.find("not run"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string(kThisMachineVariable) + "=1"), std::string::npos) << run.output;
        EXPECT_EQ(ChangedFiles(before, InstallDirContent()), "");
        EXPECT_TRUE(IsRunning(standIns.Process(running)));
        EXPECT_TRUE(standIns.StartedElsewhere().empty());
        EXPECT_TRUE(ProcessesNamed("sorelune.exe").empty());
    }
}

}  // namespace
}  // namespace sorelune::e2e
