// Finding and removing the staged copies of ended runs.
#include "file_commit/leftovers.h"

#include <vector>

#include "app/code_page.h"
#include "app/unique_handle.h"
#include "file_commit/save_way.h"
#include "process/main_program.h"

namespace sorelune {

std::string StagedNameOf(const char* file, const char* kind) {
    return std::string(file) + ".sorelune-" + std::to_string(GetCurrentProcessId()) + kind + ".tmp";
}

bool RunHasEnded(DWORD pid) {
    if (pid == 0) return false;
    if (pid == GetCurrentProcessId()) return true;
    // No process of that id at all, as for most names planted in a folder:
    // told without a look at every running process.
    const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process && GetLastError() == ERROR_INVALID_PARAMETER) return true;
    return !RunsThisProgram(pid);
}

void RemoveLeftovers(const FoundFolder& folder, const char* file, const Deadline& budget) {
    if (folder.path().empty()) return;
    const std::wstring name = Widen(file);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder.path() + name + L".sorelune-*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> left;
    do {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (RunHasEnded(StagedCopyOwner(entry.cFileName, name))) left.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry) && !budget.Passed());
    FindClose(find);
    for (const std::wstring& copy : left) {
        if (budget.Passed()) return;
        FoundFile(folder, copy).Remove();
    }
}

}  // namespace sorelune
