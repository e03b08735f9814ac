// Finding and removing the staged copies of ended runs.
#include "file_commit/leftovers.h"

#include <windows.h>

#include <vector>

#include "app/code_page.h"
#include "process/main_program.h"
#include "file_commit/file_bytes.h"
#include "file_commit/save_way.h"

namespace sorelune {

std::string StagedNameOf(const char* file, const char* kind) {
    return std::string(file) + ".sorelune-" + std::to_string(GetCurrentProcessId()) + kind + ".tmp";
}

void RemoveLeftovers(const std::wstring& folder, const char* file) {
    if (folder.empty()) return;
    const std::wstring name = Widen(file);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + name + L".sorelune-*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> left;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const DWORD pid = StagedCopyOwner(entry.cFileName, name);
        // Our own id on a copy: one from an earlier process that had it.
        if (pid != 0 && (pid == GetCurrentProcessId() || !RunsThisProgram(pid))) left.push_back(folder + entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    for (const std::wstring& path : left) RemoveFile(path);
}

}  // namespace sorelune
