// Found files on the platform's handle calls: the final path and the
// removal through a handle are Vista's, made where the table offers them.
#include "file_commit/found_file.h"

#include "file_commit/file_bytes.h"
#include "file_commit/file_facts.h"
#include "file_commit/found_rules.h"
#include "file_commit/profile_check.h"
#include "file_commit/run_folder.h"

namespace sorelune {

namespace {

// Where the handle's file really is, "\\?\C:\..."; empty where that cannot be told.
std::wstring FinalPathOfHandle(HANDLE handle) {
    // Longer than any folder the tool finds files in (MAX_PATH) can make it.
    wchar_t buffer[2 * MAX_PATH];
    const DWORD length = Files().GetFinalPathNameByHandleW(handle, buffer, 2 * MAX_PATH, 0);
    return length > 0 && length < 2 * MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// The final path of the folder `path`, with its closing backslash; empty where it cannot be had.
std::wstring FinalFolderPath(const std::wstring& path) {
    const FileHandle folder(Files().CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring final = folder ? FinalPathOfHandle(folder.get()) : std::wstring();
    if (!final.empty() && final.back() != L'\\') final += L'\\';
    return final;
}

}  // namespace

std::wstring FinalPathOfFolder(const std::wstring& path) { return FinalFolderPath(path); }

std::string OwnerOfHandle(HANDLE handle) {
    // An owner alone: a header and one SID, far within this.
    std::uint64_t buffer[64];  // aligned for the descriptor's pointers
    DWORD size = 0;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!Files().GetKernelObjectSecurity(handle, OWNER_SECURITY_INFORMATION, buffer, sizeof(buffer), &size) ||
        !GetSecurityDescriptorOwner(buffer, &owner, &defaulted) || !owner || !IsValidSid(owner)) {
        return std::string();
    }
    return std::string(static_cast<const char*>(owner), GetLengthSid(owner));
}


FoundFolder::FoundFolder(std::wstring path) : path_(std::move(path)) {}

bool FoundFolder::Holds(const std::wstring& finalPath, const std::wstring& name) const {
    // Asked only once a file was found, and then once: most folders are
    // made only to find that a name is not there.
    if (!finals_) {
        finals_.emplace();
        if (Files().Offers(LaterCall::GetFinalPathNameByHandle) && path_.size() >= 3) {
            (*finals_)[0] = FinalFolderPath(path_);
            // Where the system sends this process's files under Program
            // Files to the user's own copy of the folder, they are found there.
            wchar_t local[MAX_PATH];
            const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
            if (IsVirtualized() && length > 0 && length < MAX_PATH && path_[1] == L':') {
                (*finals_)[1] = FinalFolderPath(std::wstring(local, length) + L"\\VirtualStore" + path_.substr(2));
            }
        }
    }
    for (const std::wstring& final : *finals_) {
        if (!final.empty() && SameName(finalPath, final + name)) return true;
    }
    return false;
}

std::vector<std::wstring> FoundFolder::Names(const std::wstring& pattern, const Deadline* budget) const {
    std::vector<std::wstring> names;
    if (path_.empty()) return names;
    WIN32_FIND_DATAW entry;
    const FindHandle find(Files().FindFirstFileW((path_ + pattern).c_str(), &entry));
    if (!find) return names;
    do {
        if (!(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            names.emplace_back(entry.cFileName);
        }
    } while (!(budget && budget->Passed()) && Files().FindNextFileW(find.get(), &entry));
    return names;
}

const std::string& FoundFolder::OwnOwner() {
    if (owner_) return *owner_;
    owner_.emplace();
    if (path_.empty()) return *owner_;
    // In the temporary folder, made in the run's own folder, where its
    // journals are made too and no other program makes a name.
    std::wstring folder = path_;
    if (SameName(path_, TempFolder())) {
        const RunFolder* const run = OwnRunFolder();
        if (!run) return *owner_;
        folder = run->path();
    }
    *owner_ = OwnerOfNewFileIn(folder);
    return *owner_;
}

std::string OwnerOfNewFileIn(const std::wstring& folder) {
    // Made as a journal is made, under a name of this process's own; it
    // goes when its handle closes, however the process ends.
    const std::wstring probe = folder + JournalNameOf(GetCurrentProcessId(), true);
    RemoveFile(probe);
    const FileHandle file(Files().CreateFileW(probe.c_str(), GENERIC_WRITE | READ_CONTROL | DELETE, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file ? OwnerOfHandle(file.get()) : std::string();
}

FoundFile::FoundFile(const FoundFolder& folder, const std::wstring& name) : path_(folder.path() + name) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open at all.
    handle_.reset(Files().CreateFileW(path_.c_str(), GENERIC_READ | DELETE | READ_CONTROL | FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle_) return;
    const std::optional<HandleFacts> found = FactsOfHandle(handle_.get());
    if (!found) return;
    FoundFacts facts;
    facts.attributes = found->attributes;
    facts.links = found->links;
    size_ = found->size;
    attributes_ = facts.attributes;
    // Where the platform follows a link in spite of the flag (as Wine does),
    // the handle's final path is the target's.
    facts.atFoundPath =
        !Files().Offers(LaterCall::GetFinalPathNameByHandle) || folder.Holds(FinalPathOfHandle(handle_.get()), name);
    plain_ = IsPlainFileThere(facts);
}

bool FoundFile::StillNamed() const {
    if (!plain_) return false;
    const FileHandle again(Files().CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return again && SameObject(handle_.get(), again.get());
}

FileStamp FoundFile::Stamp() const {
    return plain_ ? StampOfHandle(handle_.get(), path_.substr(0, path_.find_last_of(L'\\') + 1)) : FileStamp();
}

std::string FoundFile::Owner() const { return plain_ ? OwnerOfHandle(handle_.get()) : std::string(); }

bool FoundFile::Read(std::uint64_t offset, std::size_t count, std::string* bytes) {
    if (!plain_) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    bytes->assign(count, '\0');
    std::size_t done = 0;
    bool read = Files().SetFilePointerEx(handle_.get(), at, nullptr, FILE_BEGIN) != FALSE;
    while (read && done < count) {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(count - done < (1u << 20) ? count - done : (1u << 20));
        // Past its end only where it is shorter than it was found: it changed since.
        read = Files().ReadFile(handle_.get(), &(*bytes)[done], chunk, &got, nullptr) && got > 0;
        done += got;
    }
    if (!read) unreadable_ = true;
    return read;
}

bool FoundFile::ReadWhole(std::string* bytes) {
    if (size_ > static_cast<std::size_t>(-1) / 2) return false;
    return Read(0, static_cast<std::size_t>(size_), bytes);
}

bool FoundFile::Remove() {
    if (!plain_) return false;
    if (!Files().Offers(LaterCall::SetFileInformationByHandle)) {
        // Windows XP has no symbolic links to files, and the name was
        // checked to be a plain file: removed by its name.
        if (attributes_ & FILE_ATTRIBUTE_READONLY) {
            (void)Files().SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        return Files().DeleteFileW(path_.c_str()) != FALSE;
    }
    if (attributes_ & FILE_ATTRIBUTE_READONLY) {
        // A copy of a read-only original: the flag would refuse the removal.
        file_info::Basic basic = {};
        basic.attributes = FILE_ATTRIBUTE_NORMAL;
        (void)Files().SetFileInformationByHandle(handle_.get(), file_info::kBasic, &basic, sizeof(basic));
    }
    file_info::Disposition disposition = {TRUE};
    const bool removed = Files().SetFileInformationByHandle(handle_.get(), file_info::kDisposition, &disposition,
                                                            sizeof(disposition)) != FALSE;
    handle_.reset();  // the removal takes place as the handle closes
    plain_ = false;
    return removed;
}

}  // namespace sorelune
