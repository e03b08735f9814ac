// Writing the journal.
#include "file_commit/journal.h"

#include "file_commit/file_bytes.h"
#include "file_commit/file_system.h"
#include "file_commit/run_folder.h"

namespace sorelune {

Journal::Journal(std::wstring besideFolder, std::wstring tempFolder)
    : folders_{std::move(besideFolder), std::move(tempFolder)} {}

Journal::~Journal() {
    if (!path_.empty() && !kept_) RemoveFile(path_);
}

bool Journal::Write(const std::wstring& filesFolder, const std::vector<JournalPart>& entries, DWORD* error) {
    const std::string bytes = EncodeJournalParts(filesFolder, entries);
    if (!folder_.empty()) return WriteIn(folder_, bytes, error);  // written again where it is
    for (const std::wstring& folder : folders_) {
        if (!folder.empty() && WriteIn(folder, bytes, error)) return true;
    }
    return false;
}

bool Journal::WriteIn(const std::wstring& folder, const std::string& bytes, DWORD* error) {
    // For the temporary folder, written in the run's own folder, where no
    // other program makes a name, and moved out under the journal's name:
    // a move replaces a link found there itself, never what it leads to.
    RunFolder* const run = folder == folders_[1] ? OwnRunFolder() : nullptr;
    if (folder == folders_[1] && !run) {
        *error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    const std::wstring pending = (run ? run->path() : folder) + JournalNameOf(GetCurrentProcessId(), true);
    if (run) return WritePendingIn(*run, pending, bytes, error) && MoveOut(*run, pending, error);
    const std::wstring path = folder + JournalNameOf(GetCurrentProcessId());
    if (!WritePending(pending, bytes, error)) return false;
    if (Files().MoveFileExW(pending.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        folder_ = folder;
        path_ = path;
        return true;
    }
    *error = GetLastError();
    RemoveFile(pending);
    return false;
}

bool Journal::WritePending(const std::wstring& pending, const std::string& bytes, DWORD* error) {
    bool written = false;
    {
        // A new file, never one a name found there leads to: what is left
        // under the name after a removal (a link) refuses it.
        RemoveFile(pending);
        FileHandle file(Files().CreateFileW(pending.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            *error = GetLastError();
            return false;
        }
        written = WriteAllAt(file.get(), 0, bytes.data(), bytes.size(), error) && Flush(file.get(), error);
    }
    if (!written) RemoveFile(pending);
    return written;
}

bool Journal::WritePendingIn(const RunFolder& run, const std::wstring& pending, const std::string& bytes,
                             DWORD* error) {
    if (!WritePending(pending, bytes, error)) return false;
    if (run.StillOurs()) return true;
    *error = ERROR_ACCESS_DENIED;  // made where the name led, no longer in the run's folder
    RemoveFile(pending);
    return false;
}

bool Journal::MoveOut(const RunFolder& run, const std::wstring& pending, DWORD* error) {
    const DWORD pid = GetCurrentProcessId();
    const unsigned first = path_.empty() ? 0 : other_;
    for (unsigned other = first; other < first + kOtherNames; ++other) {
        const std::wstring path = folders_[1] + JournalNameOf(pid, false, other);
        if (Files().MoveFileExW(pending.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            folder_ = folders_[1];
            path_ = path;
            other_ = other;
            if (run.StillOurs()) return true;
            // What was moved may be another program's, from where the name led.
            *error = ERROR_ACCESS_DENIED;
            return false;
        }
        *error = GetLastError();
        // Only a directory under the name is passed over: whatever else
        // refuses the move refuses the journal.
        const DWORD found = Files().GetFileAttributesW(path.c_str());
        if (found == INVALID_FILE_ATTRIBUTES || !(found & FILE_ATTRIBUTE_DIRECTORY) || !path_.empty()) break;
    }
    RemoveFile(pending);
    return false;
}

}  // namespace sorelune
