// Putting back what a cut-off commit changed, and removing what it left.
#include "file_commit/recovery.h"

#include <optional>
#include <vector>

#include "app/code_page.h"
#include "app/unique_handle.h"
#include "file_commit/file_bytes.h"
#include "file_commit/held_read.h"
#include "file_commit/journal_format.h"
#include "file_commit/leftovers.h"
#include "file_commit/recovery_rules.h"
#include "process/main_program.h"

namespace sorelune {

namespace {

// How long the main program's writes are waited out before a file is left
// for the next recovery.
constexpr DWORD kHoldPatienceMs = 1000;

// The journals of one folder that no running tool writes: (path, pending).
std::vector<std::pair<std::wstring, bool>> JournalsOfEndedRuns(const std::wstring& folder) {
    std::vector<std::pair<std::wstring, bool>> found;
    if (folder.empty()) return found;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"sorelune-*.journal*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        bool pending = false;
        const DWORD pid = JournalOwner(entry.cFileName, &pending);
        // Our own id: an earlier process's that had it.
        if (pid != 0 && (pid == GetCurrentProcessId() || !RunsThisProgram(pid))) {
            found.emplace_back(folder + entry.cFileName, pending);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return found;
}

// One file of a journal during its recovery: held against other writers
// while it is read, judged and put back.
struct HeldFile {
    UniqueHandle hold;
    std::optional<std::string> now;  // nothing: no file there
};

// What the file holds now, held; false when that cannot be told.
bool HoldAndRead(const std::wstring& path, HeldFile* file) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD why = GetLastError();
        return why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;  // no file of the save's there
    DWORD why = 0;
    file->hold = OpenShutToWriters(path, GENERIC_READ | GENERIC_WRITE, kHoldPatienceMs, &why);
    std::string bytes;
    if (!file->hold || !ReadAllFrom(file->hold.get(), &bytes, &why)) return false;
    file->now = std::move(bytes);
    return true;
}

// Undoes one journal's save; true when nothing of it is left to undo.
bool Recover(const FileSet& set, const std::vector<JournalEntry>& entries) {
    std::vector<HeldFile> files(entries.size());
    std::vector<std::optional<std::string>> now;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!HoldAndRead(Widen(set.PathOf(entries[i].file)), &files[i])) return false;
        now.push_back(files[i].now);
    }
    if (SaveWasWhole(entries, now)) return true;
    bool undone = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (RecoveryOf(entries[i], now[i]) != Recovery::PutBack) continue;
        DWORD why = 0;
        if (!entries[i].existed) {
            files[i].hold.reset();
            if (!DeleteFileW(Widen(set.PathOf(entries[i].file)).c_str())) undone = false;
        } else if (!WriteWhole(files[i].hold.get(), entries[i].before, &why)) {
            undone = false;
        }
    }
    return undone;
}

}  // namespace

void RecoverAndTidy(const FileSet& set, const std::wstring& tempFolder) {
    const std::wstring folder = Widen(set.folder);
    for (const std::wstring& where : {folder, tempFolder}) {
        for (const auto& [path, pending] : JournalsOfEndedRuns(where)) {
            std::string bytes;
            DWORD why = 0;
            if (pending) {
                RemoveFile(path);  // never renamed into place: no original changed after it
                continue;
            }
            if (!ReadAll(path, &bytes, &why)) continue;  // for the next recovery
            const std::optional<std::vector<JournalEntry>> entries = DecodeJournal(bytes, set.files);
            // Not whole: cut off while it was written, before any original changed.
            if (!entries || Recover(set, *entries)) RemoveFile(path);
        }
    }
    // After the journals: the copies of ended runs are no longer the only
    // record of what their files held.
    for (const std::string& file : set.files) {
        RemoveLeftovers(folder, file.c_str());
        RemoveLeftovers(tempFolder, file.c_str());
    }
}

}  // namespace sorelune
