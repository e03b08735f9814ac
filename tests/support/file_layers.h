// Layers a test puts between file_commit/ and the platform, through the
// table of file_commit/file_system.h: one that forwards every call, and one
// that makes the Nth call of an operation fail as the platform can.
#pragma once

#include <windows.h>

#include <cstring>
#include <map>

#include "file_commit/file_system.h"

namespace sorelune {

// Every call of the table, by its name.
enum class FileCall {
    CreateFileW,
    CloseHandle,
    ReadFile,
    WriteFile,
    SetFilePointerEx,
    SetEndOfFile,
    FlushFileBuffers,
    GetFileSizeEx,
    GetFileInformationByHandle,
    GetFileInformationByHandleEx,
    SetFileInformationByHandle,
    QueryFileIndex,
    GetFinalPathNameByHandleW,
    GetFileTime,
    SetFileTime,
    GetFileAttributesW,
    GetFileAttributesExW,
    SetFileAttributesW,
    GetFileSecurityW,
    GetKernelObjectSecurity,
    MoveFileExW,
    DeleteFileW,
    CreateDirectoryW,
    RemoveDirectoryW,
    FindFirstFileW,
    FindNextFileW,
    FindClose,
    GetTempPathW,
    WritePrivateProfileStringW,
    GetPrivateProfileStringA,
    GetPrivateProfileSectionW,
    GetPrivateProfileSectionNamesW,
    CreateMutexW,
    WaitForSingleObject,
    ReleaseMutex,
    OpenProcess,
    OpenProcessToken,
    GetTokenInformation,
};

const char* NameOf(FileCall call);

// Forwards every call to `next`; a layer above it refuses what it chooses,
// and counts what is opened and not closed again.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& next) : next_(next) {}

    bool Offers(LaterCall call) override { return next_.Offers(call); }
    HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags, HANDLE templateFile) override {
        if (Refused(FileCall::CreateFileW)) return INVALID_HANDLE_VALUE;
        return next_.CreateFileW(name, access, share, security, disposition, flags, templateFile);
    }
    BOOL CloseHandle(HANDLE handle) override {
        if (Refused(FileCall::CloseHandle)) return FALSE;
        return next_.CloseHandle(handle);
    }
    BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) override {
        if (Refused(FileCall::ReadFile)) return FALSE;
        return next_.ReadFile(file, buffer, toRead, read, overlapped);
    }
    BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) override {
        if (Refused(FileCall::WriteFile)) return FALSE;
        return next_.WriteFile(file, buffer, toWrite, written, overlapped);
    }
    BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method) override {
        if (Refused(FileCall::SetFilePointerEx)) return FALSE;
        return next_.SetFilePointerEx(file, distance, position, method);
    }
    BOOL SetEndOfFile(HANDLE file) override {
        if (Refused(FileCall::SetEndOfFile)) return FALSE;
        return next_.SetEndOfFile(file);
    }
    BOOL FlushFileBuffers(HANDLE file) override {
        if (Refused(FileCall::FlushFileBuffers)) return FALSE;
        return next_.FlushFileBuffers(file);
    }
    BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) override {
        if (Refused(FileCall::GetFileSizeEx)) return FALSE;
        return next_.GetFileSizeEx(file, size);
    }
    BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) override {
        if (Refused(FileCall::GetFileInformationByHandle)) return FALSE;
        return next_.GetFileInformationByHandle(file, information);
    }
    BOOL GetFileInformationByHandleEx(HANDLE file, int kind, LPVOID information, DWORD size) override {
        if (Refused(FileCall::GetFileInformationByHandleEx)) return FALSE;
        return next_.GetFileInformationByHandleEx(file, kind, information, size);
    }
    BOOL SetFileInformationByHandle(HANDLE file, int kind, LPVOID information, DWORD size) override {
        if (Refused(FileCall::SetFileInformationByHandle)) return FALSE;
        return next_.SetFileInformationByHandle(file, kind, information, size);
    }
    BOOL QueryFileIndex(HANDLE file, ULONGLONG* index) override {
        if (Refused(FileCall::QueryFileIndex)) return FALSE;
        return next_.QueryFileIndex(file, index);
    }
    DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags) override {
        if (Refused(FileCall::GetFinalPathNameByHandleW)) return 0;
        return next_.GetFinalPathNameByHandleW(file, path, size, flags);
    }
    BOOL GetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed, LPFILETIME written) override {
        if (Refused(FileCall::GetFileTime)) return FALSE;
        return next_.GetFileTime(file, created, accessed, written);
    }
    BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) override {
        if (Refused(FileCall::SetFileTime)) return FALSE;
        return next_.SetFileTime(file, created, accessed, written);
    }
    DWORD GetFileAttributesW(LPCWSTR name) override {
        if (Refused(FileCall::GetFileAttributesW)) return INVALID_FILE_ATTRIBUTES;
        return next_.GetFileAttributesW(name);
    }
    BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information) override {
        if (Refused(FileCall::GetFileAttributesExW)) return FALSE;
        return next_.GetFileAttributesExW(name, level, information);
    }
    BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) override {
        if (Refused(FileCall::SetFileAttributesW)) return FALSE;
        return next_.SetFileAttributesW(name, attributes);
    }
    BOOL GetFileSecurityW(LPCWSTR name, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size, LPDWORD needed) override {
        if (Refused(FileCall::GetFileSecurityW)) return FALSE;
        return next_.GetFileSecurityW(name, what, descriptor, size, needed);
    }
    BOOL GetKernelObjectSecurity(HANDLE object, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size, LPDWORD needed) override {
        if (Refused(FileCall::GetKernelObjectSecurity)) return FALSE;
        return next_.GetKernelObjectSecurity(object, what, descriptor, size, needed);
    }
    BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) override {
        if (Refused(FileCall::MoveFileExW)) return FALSE;
        return next_.MoveFileExW(from, to, flags);
    }
    BOOL DeleteFileW(LPCWSTR name) override {
        if (Refused(FileCall::DeleteFileW)) return FALSE;
        return next_.DeleteFileW(name);
    }
    BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security) override {
        if (Refused(FileCall::CreateDirectoryW)) return FALSE;
        return next_.CreateDirectoryW(name, security);
    }
    BOOL RemoveDirectoryW(LPCWSTR name) override {
        if (Refused(FileCall::RemoveDirectoryW)) return FALSE;
        return next_.RemoveDirectoryW(name);
    }
    HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found) override {
        if (Refused(FileCall::FindFirstFileW)) return INVALID_HANDLE_VALUE;
        return next_.FindFirstFileW(pattern, found);
    }
    BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW found) override {
        if (Refused(FileCall::FindNextFileW)) return FALSE;
        return next_.FindNextFileW(search, found);
    }
    BOOL FindClose(HANDLE search) override {
        if (Refused(FileCall::FindClose)) return FALSE;
        return next_.FindClose(search);
    }
    DWORD GetTempPathW(DWORD size, LPWSTR path) override {
        if (Refused(FileCall::GetTempPathW)) return 0;
        return next_.GetTempPathW(size, path);
    }
    BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) override {
        if (Refused(FileCall::WritePrivateProfileStringW)) return FALSE;
        return next_.WritePrivateProfileStringW(section, key, value, file);
    }
    DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR value, DWORD size, LPCSTR file) override {
        if (Refused(FileCall::GetPrivateProfileStringA)) return RefusedValue(fallback, value, size);
        return next_.GetPrivateProfileStringA(section, key, fallback, value, size, file);
    }
    DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR entries, DWORD size, LPCWSTR file) override {
        if (Refused(FileCall::GetPrivateProfileSectionW)) return RefusedList(entries, size);
        return next_.GetPrivateProfileSectionW(section, entries, size, file);
    }
    DWORD GetPrivateProfileSectionNamesW(LPWSTR names, DWORD size, LPCWSTR file) override {
        if (Refused(FileCall::GetPrivateProfileSectionNamesW)) return RefusedList(names, size);
        return next_.GetPrivateProfileSectionNamesW(names, size, file);
    }
    HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name) override {
        if (Refused(FileCall::CreateMutexW)) return nullptr;
        return next_.CreateMutexW(security, owned, name);
    }
    DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) override {
        if (Refused(FileCall::WaitForSingleObject)) return WAIT_FAILED;
        return next_.WaitForSingleObject(object, milliseconds);
    }
    BOOL ReleaseMutex(HANDLE mutex) override {
        if (Refused(FileCall::ReleaseMutex)) return FALSE;
        return next_.ReleaseMutex(mutex);
    }
    HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid) override {
        if (Refused(FileCall::OpenProcess)) return nullptr;
        return next_.OpenProcess(access, inherit, pid);
    }
    BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) override {
        if (Refused(FileCall::OpenProcessToken)) return FALSE;
        return next_.OpenProcessToken(process, access, token);
    }
    BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size, LPDWORD needed) override {
        if (Refused(FileCall::GetTokenInformation)) return FALSE;
        return next_.GetTokenInformation(token, kind, information, size, needed);
    }

protected:
    // True to make `call` fail, with its last error set, without reaching the platform.
    virtual bool Refused(FileCall call) {
        (void)call;
        return false;
    }
    // A refused reader, as the platform's when it cannot open the file: the fallback, or an empty list.
    static DWORD RefusedValue(LPCSTR fallback, LPSTR value, DWORD size);
    static DWORD RefusedList(LPWSTR list, DWORD size);

    FileSystem& next_;
};

// Counts the calls of one operation and fails the Nth with an error that
// call really gives: once (the next ones work) or from then on.
// The calls that cannot fail of themselves (closing a handle or a search,
// releasing a mutex held) are neither counted nor failed.
class FailingFileSystem : public ForwardingFileSystem {
public:
    enum class Mode { Once, FromThenOn };
    // `failAt` 0: none fails.
    FailingFileSystem(FileSystem& next, unsigned failAt, Mode mode) : ForwardingFileSystem(next), failAt_(failAt), mode_(mode) {}
    // Fails once the `nth` call of `kind` alone.
    FailingFileSystem(FileSystem& next, FileCall kind, unsigned nth)
        : ForwardingFileSystem(next), failAt_(nth), mode_(Mode::Once), onlyKind_(true), kind_(kind) {}

    // From now on every call fails, as when the process is ended here.
    void FailFromNow() {
        failAt_ = calls_ + 1;
        mode_ = Mode::FromThenOn;
    }
    unsigned calls() const { return calls_; }
    // The call that failed first; only where one did.
    bool failed() const { return failed_; }
    FileCall firstFailed() const { return firstFailed_; }
    // Handles opened through this layer and not closed again, by call.
    std::map<HANDLE, FileCall> open() const { return open_; }

    HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE templateFile) override {
        return Opened(FileCall::CreateFileW,
                      ForwardingFileSystem::CreateFileW(name, access, share, security, disposition, flags, templateFile));
    }
    HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found) override {
        return Opened(FileCall::FindFirstFileW, ForwardingFileSystem::FindFirstFileW(pattern, found));
    }
    HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name) override {
        return Opened(FileCall::CreateMutexW, ForwardingFileSystem::CreateMutexW(security, owned, name));
    }
    HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid) override {
        return Opened(FileCall::OpenProcess, ForwardingFileSystem::OpenProcess(access, inherit, pid));
    }
    BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) override {
        const BOOL done = ForwardingFileSystem::OpenProcessToken(process, access, token);
        if (done) Opened(FileCall::OpenProcessToken, *token);
        return done;
    }
    BOOL CloseHandle(HANDLE handle) override {
        open_.erase(handle);
        return ForwardingFileSystem::CloseHandle(handle);
    }
    BOOL FindClose(HANDLE search) override {
        open_.erase(search);
        return ForwardingFileSystem::FindClose(search);
    }

protected:
    bool Refused(FileCall call) override;

private:
    HANDLE Opened(FileCall call, HANDLE handle) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) open_[handle] = call;
        return handle;
    }

    unsigned failAt_;
    Mode mode_;
    bool onlyKind_ = false;
    FileCall kind_ = FileCall::CreateFileW;
    unsigned calls_ = 0;
    unsigned kindCalls_ = 0;
    bool failed_ = false;
    FileCall firstFailed_ = FileCall::CreateFileW;
    std::map<HANDLE, FileCall> open_;
};

// The error the platform gives when it refuses `call`: a full disk for a
// write, another program's open (once) or a denied access (lasting) for an
// open, a name or a profile write, a device error for a flush or a read.
DWORD ErrorFor(FileCall call, bool lasting);

// Makes `files` the table in use while it lives, and the one before it again after.
class UsingFiles {
public:
    explicit UsingFiles(FileSystem& files) : before_(&Files()) { UseFileSystem(&files); }
    ~UsingFiles() { UseFileSystem(before_); }
    UsingFiles(const UsingFiles&) = delete;
    UsingFiles& operator=(const UsingFiles&) = delete;

private:
    FileSystem* before_;
};

// The real table, but for the save's mutex, which gets a name of its own:
// a test process that saves thousands of times keeps it from every other
// program's saves in the session.
class PrivateLockFileSystem : public ForwardingFileSystem {
public:
    explicit PrivateLockFileSystem(FileSystem& next) : ForwardingFileSystem(next) {}
    HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name) override;
};

}  // namespace sorelune
