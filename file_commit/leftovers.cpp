// Finding and removing the staged copies of ended runs.
#include "file_commit/leftovers.h"

#include <vector>

#include "base/code_page.h"
#include "file_commit/file_system.h"
#include "file_commit/save_method.h"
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
    const FileHandle process(Files().OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process && GetLastError() == ERROR_INVALID_PARAMETER) return true;
    return !RunsThisProgram(pid);
}

void RemoveLeftovers(const FoundFolder& folder, const char* file, const Deadline& budget) {
    const std::wstring name = Widen(file);
    std::vector<std::wstring> left;
    for (const std::wstring& found : folder.Names(name + L".sorelune-*", &budget)) {
        if (budget.Passed()) break;
        if (RunHasEnded(StagedCopyOwner(found, name))) left.push_back(found);
    }
    for (const std::wstring& copy : left) {
        if (budget.Passed()) return;
        FoundFile(folder, copy).Remove();
    }
}

}  // namespace sorelune
