// Opening a file shut to other writers, and the reader's private copy.
#include "file_commit/held_read.h"

#include "file_commit/file_bytes.h"

namespace sorelune {

namespace {
constexpr DWORD kRetryPauseMs = 10;
}  // namespace

FileHandle OpenShutToWriters(const std::wstring& path, DWORD access, DWORD patienceMs, DWORD* error) {
    const Deadline deadline(patienceMs);
    for (;;) {
        FileHandle file(Files().CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return file;
        *error = GetLastError();
        if (*error != ERROR_SHARING_VIOLATION || deadline.Passed()) return FileHandle();
        Sleep(kRetryPauseMs);
    }
}

bool ReaderCopy::Make(const std::wstring& path, const std::string& bytes) {
    // A reader that keeps the files it read by name and time (Wine's does)
    // would take a copy made again under the same name within the same tick
    // for the one before: the documented flush call makes it forget that.
    if (made() && path == path_) (void)Files().WritePrivateProfileStringW(nullptr, nullptr, nullptr, path_.c_str());
    Remove();
    DWORD ignored = 0;
    if (path.empty() || !WriteNewFile(path, bytes, 0, &ignored)) {
        if (!path.empty()) RemoveFile(path);  // begun and not finished
        return false;
    }
    path_ = path;
    return true;
}

void ReaderCopy::Remove() {
    if (path_.empty()) return;
    RemoveFile(path_);
    path_.clear();
}

}  // namespace sorelune
