// A file's bytes read whole while no other program writes it, and a private
// copy of them for the platform's reader. The load and the save both read
// the main program's files this way.
#pragma once

#include <windows.h>

#include <string>

#include "base/deadline.h"
#include "file_commit/file_system.h"

namespace sorelune {

// `path` opened with `access`, sharing reading only: while it is open no
// other program can write it, and every program can still read it. Such an
// open fails while another program has the file open for writing; that is
// waited out for up to `patienceMs`. Empty on failure, with the reason.
FileHandle OpenShutToWriters(const std::wstring& path, DWORD access, DWORD patienceMs, DWORD* error);

// A file of the tool's own in the temporary folder holding bytes read from
// an INI file, so that the platform's reader sees exactly those bytes
// whoever holds the original meanwhile. Removed when it goes.
class ReaderCopy {
public:
    ReaderCopy() = default;
    ~ReaderCopy() { Remove(); }
    ReaderCopy(const ReaderCopy&) = delete;
    ReaderCopy& operator=(const ReaderCopy&) = delete;

    // Writes `bytes` at `path` (empty: none can be made), in place of what
    // this copy held before. False when it could not be made.
    bool Make(const std::wstring& path, const std::string& bytes);
    void Remove();

    bool made() const { return !path_.empty(); }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;  // empty while there is none
};

}  // namespace sorelune
