// Files found by name in folders that other programs may write (the
// temporary folder above all): opened without following a link, told apart
// from anything but a plain file of that folder, and removed through that
// same handle, so that nothing a link or a junction leads to is touched.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/deadline.h"
#include "file_commit/file_system.h"
#include "file_commit/journal_format.h"

namespace sorelune {

// Where the folder `path` really is ("\\?\C:\...\", with its closing
// backslash), as a journal records the folder of its files; empty where the
// platform cannot tell (Windows XP).
std::wstring FinalPathOfFolder(const std::wstring& path);

// The owner's SID of the file or folder open as `handle`, as bytes; empty
// where it cannot be read.
std::string OwnerOfHandle(HANDLE handle);

// The owner that a file this process makes in `folder` (with its closing
// backslash) gets, as SID bytes, read off a file made there and gone again;
// empty where no file can be made there.
std::string OwnerOfNewFileIn(const std::wstring& folder);

// A folder where files are found, with its closing backslash.
class FoundFolder {
public:
    explicit FoundFolder(std::wstring path);

    const std::wstring& path() const { return path_; }
    // The names in it that match `pattern` (a FindFirstFileW pattern) and
    // are listed as neither a directory nor a reparse point, as far as
    // `budget` lasts; none where the folder is unknown.
    std::vector<std::wstring> Names(const std::wstring& pattern, const Deadline* budget = nullptr) const;
    // True when `finalPath` is the final path that a file of this folder
    // named `name` has: in the folder itself or, for a process whose writes
    // under Program Files are virtualized, in its VirtualStore copy.
    bool Holds(const std::wstring& finalPath, const std::wstring& name) const;
    // The owner that a file this process makes here gets, as SID bytes:
    // made and read once; empty where no file can be made here.
    const std::string& OwnOwner();

private:
    std::wstring path_;
    // Each with its closing backslash, empty where unknown; looked up when first asked.
    mutable std::optional<std::array<std::wstring, 2>> finals_;
    std::optional<std::string> owner_;  // once read
};

// One file found in a folder by name, opened without following a link.
class FoundFile : public JournalPeek {
public:
    FoundFile(const FoundFolder& folder, const std::wstring& name);

    // A plain file of one name in the folder it was found in; nothing else
    // is read, and nothing else is removed.
    bool plain() const { return plain_; }
    // Its owner's SID as bytes; empty where it cannot be read.
    std::string Owner() const;
    std::uint64_t size() const { return size_; }
    bool Read(std::uint64_t offset, std::size_t count, std::string* bytes) override;
    // All of its `size()` bytes, in one allocation of that size.
    bool ReadWhole(std::string* bytes);
    // True once a read was refused, or came short of the size the file had
    // when found: what it holds was not seen, and says nothing of it.
    bool unreadable() const { return unreadable_; }
    // Which file it is (see FileStamp); zeros for anything but a plain file.
    FileStamp Stamp() const;
    // True while its name still leads to this very file.
    bool StillNamed() const;
    // Removes a plain file through its handle; false for anything else.
    bool Remove();

private:
    std::wstring path_;
    FileHandle handle_;
    DWORD attributes_ = 0;
    std::uint64_t size_ = 0;
    bool plain_ = false;
    bool unreadable_ = false;
};

}  // namespace sorelune
