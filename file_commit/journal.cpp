// Writing the journal.
#include "file_commit/journal.h"

#include "app/unique_handle.h"
#include "file_commit/file_bytes.h"

namespace sorelune {

Journal::Journal(std::wstring besideFolder, std::wstring tempFolder)
    : folders_{std::move(besideFolder), std::move(tempFolder)} {}

Journal::~Journal() {
    if (!path_.empty() && !kept_) RemoveFile(path_);
}

bool Journal::Write(const std::vector<JournalPart>& entries, DWORD* error) {
    const std::string bytes = EncodeJournalParts(entries);
    if (!folder_.empty()) return WriteIn(folder_, bytes, error);  // written again where it is
    for (const std::wstring& folder : folders_) {
        if (!folder.empty() && WriteIn(folder, bytes, error)) return true;
    }
    return false;
}

bool Journal::WriteIn(const std::wstring& folder, const std::string& bytes, DWORD* error) {
    const std::wstring pending = folder + JournalNameOf(GetCurrentProcessId(), true);
    const std::wstring path = folder + JournalNameOf(GetCurrentProcessId());
    bool written = false;
    {
        // A new file, never one a name found there leads to: what is left
        // under the name after a removal (a link) refuses it.
        RemoveFile(pending);
        UniqueHandle file(CreateFileW(pending.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        if (!file) {
            *error = GetLastError();
            return false;
        }
        written = WriteAllAt(file.get(), 0, bytes.data(), bytes.size(), error) && Flush(file.get(), error);
    }
    if (written && MoveFileExW(pending.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        folder_ = folder;
        path_ = path;
        return true;
    }
    if (written) *error = GetLastError();
    RemoveFile(pending);
    return false;
}

}  // namespace sorelune
