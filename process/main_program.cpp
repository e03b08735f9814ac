// The main program's restart: a process snapshot, a forced end and a new start.
#include "process/main_program.h"

#include <tlhelp32.h>

#include <optional>

#include "app/code_page.h"
#include "app/own_executable.h"
#include "app/path_text.h"
#include "app/unique_handle.h"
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

bool TerminateProcessById(DWORD pid) {
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process || !TerminateProcess(process.get(), 0)) return false;
    // TerminateProcess only starts the end. A new instance must not start
    // beside the dying one while it still holds its files.
    (void)WaitForSingleObject(process.get(), 2000);  // past the bound the restart goes on all the same
    return true;
}

void RestartMainProgram(const std::string& installDir) {
    const DWORD pid = FindProcessIdByName(kMainProgramExe, false);
    if (pid != 0) (void)TerminateProcessById(pid);  // a failed end still starts a new instance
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
        return;  // a failed start is silent: the operator has already been told the settings are saved
    }
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    (void)WaitForInputIdle(process.get(), 1000);  // ready or not, the tool goes on; it never waits for the end
}

}  // namespace sorelune
