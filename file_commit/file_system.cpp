// The real table: each call forwarded to Win32, those of a later Windows
// looked up once, when the table is made.
#include "file_commit/file_system.h"

namespace sorelune {

namespace {

using InfoCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
// NtQueryInformationFile, and the conversion of its status to a last error.
using NativeQuery = LONG(WINAPI*)(HANDLE, void* status, void* information, ULONG size, int kind);
using StatusToError = ULONG(WINAPI*)(LONG);
// Counted in the native call's own numbering, not in that of file_info:: in the header: the same 6
// given to getInfo_ or setInfo_ would name another class.
constexpr int kInternalInformation = 6;  // the file's index

// Null where the module lacks the name, and that null is how the rest of the table knows a call is
// missing. GetModuleHandleW loads nothing and adds no reference, so there is nothing to free;
// kernel32 and ntdll are in every Win32 process. Nothing checks `Call` against the real function:
// its arguments and WINAPI must match exactly, or the stack is spoiled when it is called.
template <typename Call>
Call Lookup(const wchar_t* module, const char* name) {
    // The step through void* keeps compilers from warning of a cast between unlike function types.
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(module), name)));
}

// Stands in for a missing call as a failing one. Its FALSE also serves GetFinalPathNameByHandleW,
// where it becomes a length of 0, that call's own sign of failure.
BOOL NotThere() {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

// The leading :: in the forwarders matters: without it, each would find the member of the same
// name and call itself without end. They do nothing after the Win32 call, so its last error
// reaches the caller untouched; a step added after one must keep that error.
class RealFiles final : public FileSystem {
public:
    // A name that is not found leaves its pointer null and does not stop the table from being
    // made.
    RealFiles()
        : getInfo_(Lookup<InfoCall>(L"kernel32.dll", "GetFileInformationByHandleEx")),
          setInfo_(Lookup<InfoCall>(L"kernel32.dll", "SetFileInformationByHandle")),
          finalPath_(Lookup<FinalPathCall>(L"kernel32.dll", "GetFinalPathNameByHandleW")),
          query_(Lookup<NativeQuery>(L"ntdll.dll", "NtQueryInformationFile")),
          statusToError_(Lookup<StatusToError>(L"ntdll.dll", "RtlNtStatusToDosError")) {}

    // Answers from the same pointers the calls test, so the two cannot disagree. statusToError_
    // has no entry, since QueryFileIndex does without it.
    bool Offers(LaterCall call) override {
        switch (call) {
            case LaterCall::GetFinalPathNameByHandle: return finalPath_ != nullptr;
            case LaterCall::GetFileInformationByHandleEx: return getInfo_ != nullptr;
            case LaterCall::SetFileInformationByHandle: return setInfo_ != nullptr;
            case LaterCall::QueryFileIndex: return query_ != nullptr;
        }
        // Reached only by a value outside the enum. With no default case, compilers can warn when
        // a new LaterCall is left out of the switch.
        return false;
    }

    HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE templateFile) override {
        return ::CreateFileW(name, access, share, security, disposition, flags, templateFile);
    }
    BOOL CloseHandle(HANDLE handle) override { return ::CloseHandle(handle); }
    BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) override {
        return ::ReadFile(file, buffer, toRead, read, overlapped);
    }
    BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) override {
        return ::WriteFile(file, buffer, toWrite, written, overlapped);
    }
    BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method) override {
        return ::SetFilePointerEx(file, distance, position, method);
    }
    BOOL SetEndOfFile(HANDLE file) override { return ::SetEndOfFile(file); }
    BOOL FlushFileBuffers(HANDLE file) override { return ::FlushFileBuffers(file); }
    BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) override { return ::GetFileSizeEx(file, size); }

    BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) override {
        return ::GetFileInformationByHandle(file, information);
    }
    // `kind` goes on as an int in place of the platform's enum, which is passed the same way.
    BOOL GetFileInformationByHandleEx(HANDLE file, int kind, LPVOID information, DWORD size) override {
        return getInfo_ ? getInfo_(file, kind, information, size) : NotThere();
    }
    BOOL SetFileInformationByHandle(HANDLE file, int kind, LPVOID information, DWORD size) override {
        return setInfo_ ? setInfo_(file, kind, information, size) : NotThere();
    }
    // Writes `*index` only on success; on failure the caller's value stays as it was and the last
    // error tells why.
    BOOL QueryFileIndex(HANDLE file, ULONGLONG* index) override {
        if (!query_) return NotThere();
        // Laid out as the native IO_STATUS_BLOCK, which the call fills in. It must be there and of
        // full size though nothing here reads it: the outcome is taken from the returned status.
        struct {
            ULONG_PTR status;  // a status or a pointer, as wide as a pointer
            ULONG_PTR information;
        } io = {};
        // The whole answer for this class is one 64-bit number, so a LARGE_INTEGER is both buffer
        // and size.
        LARGE_INTEGER found = {};
        const LONG status = query_(file, &io, &found, sizeof(found), kInternalInformation);
        // A status is an error or a warning when its top bit is set, hence negative as a LONG:
        // 0xC0000022, access denied, is -1073741790 and fails here, while 0 passes.
        if (status < 0) {
            // Native calls report by their status and leave the last error alone, so it is set
            // here; otherwise the caller would read one left by some earlier call. 0xC0000022
            // becomes ERROR_ACCESS_DENIED.
            SetLastError(statusToError_ ? statusToError_(status) : ERROR_GEN_FAILURE);
            return FALSE;
        }
        *index = static_cast<ULONGLONG>(found.QuadPart);
        return TRUE;
    }
    DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags) override {
        return finalPath_ ? finalPath_(file, path, size, flags) : NotThere();
    }
    BOOL GetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed, LPFILETIME written) override {
        return ::GetFileTime(file, created, accessed, written);
    }
    BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) override {
        return ::SetFileTime(file, created, accessed, written);
    }
    DWORD GetFileAttributesW(LPCWSTR name) override { return ::GetFileAttributesW(name); }
    BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information) override {
        return ::GetFileAttributesExW(name, level, information);
    }
    BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) override { return ::SetFileAttributesW(name, attributes); }
    BOOL GetFileSecurityW(LPCWSTR name, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size,
                          LPDWORD needed) override {
        return ::GetFileSecurityW(name, what, descriptor, size, needed);
    }
    BOOL GetKernelObjectSecurity(HANDLE object, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor, DWORD size,
                                 LPDWORD needed) override {
        return ::GetKernelObjectSecurity(object, what, descriptor, size, needed);
    }

    BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) override { return ::MoveFileExW(from, to, flags); }
    BOOL DeleteFileW(LPCWSTR name) override { return ::DeleteFileW(name); }
    BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security) override {
        return ::CreateDirectoryW(name, security);
    }
    BOOL RemoveDirectoryW(LPCWSTR name) override { return ::RemoveDirectoryW(name); }
    HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found) override {
        return ::FindFirstFileW(pattern, found);
    }
    BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW found) override { return ::FindNextFileW(search, found); }
    BOOL FindClose(HANDLE search) override { return ::FindClose(search); }
    DWORD GetTempPathW(DWORD size, LPWSTR path) override { return ::GetTempPathW(size, path); }

    BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) override {
        return ::WritePrivateProfileStringW(section, key, value, file);
    }
    // The ANSI form, unlike its neighbours: the file's name too passes through the process's code
    // page, so a path that page cannot express does not reach its file.
    DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR value, DWORD size,
                                   LPCSTR file) override {
        return ::GetPrivateProfileStringA(section, key, fallback, value, size, file);
    }
    DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR entries, DWORD size, LPCWSTR file) override {
        return ::GetPrivateProfileSectionW(section, entries, size, file);
    }
    DWORD GetPrivateProfileSectionNamesW(LPWSTR names, DWORD size, LPCWSTR file) override {
        return ::GetPrivateProfileSectionNamesW(names, size, file);
    }

    // Fails with null, where CreateFileW and FindFirstFileW fail with INVALID_HANDLE_VALUE. A name
    // already in use still gives a handle, with ERROR_ALREADY_EXISTS as the last error, and
    // `owned` then has no effect.
    HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name) override {
        return ::CreateMutexW(security, owned, name);
    }
    DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) override {
        return ::WaitForSingleObject(object, milliseconds);
    }
    BOOL ReleaseMutex(HANDLE mutex) override { return ::ReleaseMutex(mutex); }
    HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid) override { return ::OpenProcess(access, inherit, pid); }
    BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) override {
        return ::OpenProcessToken(process, access, token);
    }
    BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size,
                             LPDWORD needed) override {
        return ::GetTokenInformation(token, kind, information, size, needed);
    }

private:
    // Null means this system lacks the call. All five are fixed at construction, so calls may read
    // them from several threads without a lock.
    const InfoCall getInfo_;
    const InfoCall setInfo_;
    const FinalPathCall finalPath_;
    const NativeQuery query_;
    const StatusToError statusToError_;
};

// Null stands for the real table. Not owned, and a plain pointer without a lock: change it only
// while no other thread is calling Files().
FileSystem* inUse = nullptr;

}  // namespace

// Made on the first call, once even if several threads arrive together.
FileSystem& RealFileSystem() {
    // Never destroyed: the run folder goes as the process ends, through it.
    static FileSystem* const real = new RealFiles();
    return *real;
}

// Chosen anew at each call, so a reference kept across UseFileSystem still leads to the former
// table.
FileSystem& Files() { return inUse ? *inUse : RealFileSystem(); }

// `files` must outlive its time in use. FileHandle and FindHandle ask Files() when they close, so
// a handle still open across a switch is closed through the new table, not the one that opened it.
void UseFileSystem(FileSystem* files) { inUse = files; }

}  // namespace sorelune
