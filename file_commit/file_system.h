// Every call file_commit/ makes to the platform, behind one table that a
// test can stand between: the rest of file_commit/ never calls Win32's file,
// profile, security or process functions itself.
//
// Each call has the Win32 function's name, arguments and answer, and sets
// the last error as it does, so code written against Win32 reads the same
// through it. To add a call: declare it here, forward it in the real table
// (file_system.cpp), and in the test layers (tests/support/), which forward
// whatever they do not change.
#pragma once

#include <windows.h>

#include "base/unique_handle.h"

namespace sorelune {

// Vista's per-file information, as GetFileInformationByHandleEx and
// SetFileInformationByHandle take it, for the classes used here.
namespace file_info {
constexpr int kBasic = 0;
constexpr int kStandard = 1;
constexpr int kDisposition = 4;
struct Basic {
    LARGE_INTEGER creation, lastAccess, lastWrite, change;  // 0: left as they are
    DWORD attributes;
};
struct Standard {
    LARGE_INTEGER allocationSize, endOfFile;
    DWORD links;
    BOOLEAN deletePending, directory;
};
struct Disposition {
    BOOLEAN deleteFile;
};
}  // namespace file_info

// Functions that XP SP3 lacks, looked up when the real table is made.
enum class LaterCall {
    GetFinalPathNameByHandle,     // Vista
    GetFileInformationByHandleEx, // Vista
    SetFileInformationByHandle,   // Vista
    QueryFileIndex,               // NtQueryInformationFile(FileInternalInformation), in every ntdll
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Whether `call` is there to be made; one that is not fails with
    // ERROR_CALL_NOT_IMPLEMENTED.
    virtual bool Offers(LaterCall call) = 0;

    // Opening, reading and writing.
    virtual HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile) = 0;
    virtual BOOL CloseHandle(HANDLE handle) = 0;
    virtual BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) = 0;
    virtual BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) = 0;
    virtual BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method) = 0;
    virtual BOOL SetEndOfFile(HANDLE file) = 0;
    virtual BOOL FlushFileBuffers(HANDLE file) = 0;
    virtual BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) = 0;

    // What a file or folder is.
    virtual BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) = 0;
    // `kind` is a FILE_INFO_BY_HANDLE_CLASS (file_info:: above), which XP's headers hide.
    virtual BOOL GetFileInformationByHandleEx(HANDLE file, int kind, LPVOID information, DWORD size) = 0;
    virtual BOOL SetFileInformationByHandle(HANDLE file, int kind, LPVOID information, DWORD size) = 0;
    // The file's index on its volume (NtQueryInformationFile's
    // FileInternalInformation): far cheaper than the volume's serial.
    virtual BOOL QueryFileIndex(HANDLE file, ULONGLONG* index) = 0;
    virtual DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags) = 0;
    virtual BOOL GetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed, LPFILETIME written) = 0;
    virtual BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed,
                             const FILETIME* written) = 0;
    virtual DWORD GetFileAttributesW(LPCWSTR name) = 0;
    virtual BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information) = 0;
    virtual BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) = 0;
    virtual BOOL GetFileSecurityW(LPCWSTR name, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor,
                                  DWORD size, LPDWORD needed) = 0;
    virtual BOOL GetKernelObjectSecurity(HANDLE object, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor,
                                         DWORD size, LPDWORD needed) = 0;

    // Names in folders.
    virtual BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) = 0;
    virtual BOOL DeleteFileW(LPCWSTR name) = 0;
    virtual BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security) = 0;
    virtual BOOL RemoveDirectoryW(LPCWSTR name) = 0;
    virtual HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found) = 0;
    virtual BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW found) = 0;
    virtual BOOL FindClose(HANDLE search) = 0;
    virtual DWORD GetTempPathW(DWORD size, LPWSTR path) = 0;

    // The platform's profile writer and reader.
    virtual BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) = 0;
    virtual DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR value, DWORD size,
                                           LPCSTR file) = 0;
    virtual DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR entries, DWORD size, LPCWSTR file) = 0;
    virtual DWORD GetPrivateProfileSectionNamesW(LPWSTR names, DWORD size, LPCWSTR file) = 0;

    // One save at a time, other runs' processes, and whose files are made.
    virtual HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name) = 0;
    virtual DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) = 0;
    virtual BOOL ReleaseMutex(HANDLE mutex) = 0;
    virtual HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid) = 0;
    virtual BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) = 0;
    virtual BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size,
                                     LPDWORD needed) = 0;
};

// The table in use: the real one, unless a test set its own.
FileSystem& Files();
// Makes `files` the table in use, or the real one again with nullptr; set
// once at start, or by a test around the operation it tries.
void UseFileSystem(FileSystem* files);
// The real table, for a test layer to forward to.
FileSystem& RealFileSystem();

// Owners of what the table returns, closed through it on every path: a
// handle, and a search FindFirstFileW began.
struct CloseThroughFiles {
    void operator()(HANDLE handle) const { Files().CloseHandle(handle); }
};
using FileHandle = OwnedHandle<CloseThroughFiles>;
struct EndSearchThroughFiles {
    void operator()(HANDLE search) const { Files().FindClose(search); }
};
using FindHandle = OwnedHandle<EndSearchThroughFiles>;

}  // namespace sorelune
