// The main program's restart: a process snapshot, a forced end and a new start.
#include "process/main_program.h"

#include <tlhelp32.h>

#include <optional>

#include "base/code_page.h"
#include "base/own_executable.h"
#include "base/path_text.h"
#include "base/unique_handle.h"
#include "process/process_name.h"

namespace sorelune {

DWORD FindProcessIdByName(const char* name, bool caseSensitive) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL read = Process32First(snapshot.get(), &entry); read; read = Process32Next(snapshot.get(), &entry)) {
        if (SameProcessName(entry.szExeFile, name, caseSensitive)) return entry.th32ProcessID;
    }
    return 0;
}

bool RunsThisProgram(DWORD pid) {
    const std::wstring exe = OwnExecutablePath();
    // The snapshot names executables in the ANSI code page; a name it cannot hold matches none.
    const std::optional<std::string> ownName = NarrowExactly(exe.substr(FolderPartLength(exe)));
    if (!ownName) return true;  // cannot tell: take it for running, so nothing of it is removed
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return true;  // cannot tell: take it for running, so nothing of it is removed
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL read = Process32First(snapshot.get(), &entry); read; read = Process32Next(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == pid) return SameProcessName(entry.szExeFile, *ownName, false);
    }
    return false;
}

bool TerminateProcessById(DWORD pid, DWORD* error) {
    DWORD failure = 0;
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) {
        failure = GetLastError();
        // No process of that id any more: it ended before it could be opened.
        if (failure == ERROR_INVALID_PARAMETER) failure = 0;
    } else {
        // Fails on a process that is already ending, as when another run
        // of the tool has just ended it; the wait then tells.
        if (!TerminateProcess(process.get(), 0)) failure = GetLastError();
        // TerminateProcess only starts the end. A new instance must not start
        // beside the dying one while it still holds its files.
        const DWORD waited = WaitForSingleObject(process.get(), 2000);
        if (waited == WAIT_OBJECT_0) failure = 0;
        if (waited == WAIT_TIMEOUT && failure == 0) failure = WAIT_TIMEOUT;
        if (waited == WAIT_FAILED && failure == 0) failure = GetLastError();
    }
    if (error) *error = failure;
    return failure == 0;
}

namespace {

// The full path of the running process `pid`, or `name` where it cannot be had.
std::wstring RunningProgramPath(DWORD pid, const char* name) {
    UniqueHandle modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid));
    MODULEENTRY32W exe = {};
    exe.dwSize = sizeof(exe);
    // The first module of a process is its executable.
    if (modules && Module32FirstW(modules.get(), &exe)) return exe.szExePath;
    return Widen(name);
}

}  // namespace

RestartOutcome RestartMainProgram(const std::string& installDir) {
    RestartOutcome outcome;
    const DWORD pid = FindProcessIdByName(kMainProgramExe, false);
    if (pid != 0 && !TerminateProcessById(pid, &outcome.error)) {
        // A second instance beside one still running would contend with it
        // for the acquisition ports, and the new settings would reach neither.
        outcome.failure = RestartFailure::NotEnded;
        outcome.program = RunningProgramPath(pid, kMainProgramExe);
        return outcome;
    }
    // A fixed short gap after the old instance is gone and before the new
    // one starts. No messages are handled meanwhile; the tool closes next.
    Sleep(100);

    const std::string path = installDir + kMainProgramExe;
    // The path holds spaces: quoted, it reaches the program as its one
    // argument instead of being split into several.
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        outcome.error = GetLastError();
        outcome.failure = RestartFailure::NotStarted;
        outcome.program = Widen(path);
        return outcome;
    }
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    (void)WaitForInputIdle(process.get(), 1000);  // ready or not, the tool goes on; it never waits for the end
    return outcome;
}

}  // namespace sorelune
