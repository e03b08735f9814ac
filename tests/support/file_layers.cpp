// The forwarding and failing layers.
#include "tests/support/file_layers.h"

#include <string>

namespace sorelune {

const char* NameOf(FileCall call) {
    switch (call) {
        case FileCall::CreateFileW: return "CreateFileW";
        case FileCall::CloseHandle: return "CloseHandle";
        case FileCall::ReadFile: return "ReadFile";
        case FileCall::WriteFile: return "WriteFile";
        case FileCall::SetFilePointerEx: return "SetFilePointerEx";
        case FileCall::SetEndOfFile: return "SetEndOfFile";
        case FileCall::FlushFileBuffers: return "FlushFileBuffers";
        case FileCall::GetFileSizeEx: return "GetFileSizeEx";
        case FileCall::GetFileInformationByHandle: return "GetFileInformationByHandle";
        case FileCall::GetFileInformationByHandleEx: return "GetFileInformationByHandleEx";
        case FileCall::SetFileInformationByHandle: return "SetFileInformationByHandle";
        case FileCall::QueryFileIndex: return "QueryFileIndex";
        case FileCall::GetFinalPathNameByHandleW: return "GetFinalPathNameByHandleW";
        case FileCall::GetFileTime: return "GetFileTime";
        case FileCall::SetFileTime: return "SetFileTime";
        case FileCall::GetFileAttributesW: return "GetFileAttributesW";
        case FileCall::GetFileAttributesExW: return "GetFileAttributesExW";
        case FileCall::SetFileAttributesW: return "SetFileAttributesW";
        case FileCall::GetFileSecurityW: return "GetFileSecurityW";
        case FileCall::GetKernelObjectSecurity: return "GetKernelObjectSecurity";
        case FileCall::MoveFileExW: return "MoveFileExW";
        case FileCall::DeleteFileW: return "DeleteFileW";
        case FileCall::CreateDirectoryW: return "CreateDirectoryW";
        case FileCall::RemoveDirectoryW: return "RemoveDirectoryW";
        case FileCall::FindFirstFileW: return "FindFirstFileW";
        case FileCall::FindNextFileW: return "FindNextFileW";
        case FileCall::FindClose: return "FindClose";
        case FileCall::GetTempPathW: return "GetTempPathW";
        case FileCall::WritePrivateProfileStringW: return "WritePrivateProfileStringW";
        case FileCall::GetPrivateProfileStringA: return "GetPrivateProfileStringA";
        case FileCall::GetPrivateProfileSectionW: return "GetPrivateProfileSectionW";
        case FileCall::GetPrivateProfileSectionNamesW: return "GetPrivateProfileSectionNamesW";
        case FileCall::CreateMutexW: return "CreateMutexW";
        case FileCall::WaitForSingleObject: return "WaitForSingleObject";
        case FileCall::ReleaseMutex: return "ReleaseMutex";
        case FileCall::OpenProcess: return "OpenProcess";
        case FileCall::OpenProcessToken: return "OpenProcessToken";
        case FileCall::GetTokenInformation: return "GetTokenInformation";
    }
    return "?";
}

DWORD ForwardingFileSystem::RefusedValue(LPCSTR fallback, LPSTR value, DWORD size) {
    if (size == 0) return 0;
    const std::size_t length = fallback ? std::strlen(fallback) : 0;
    const DWORD copied = static_cast<DWORD>(length < size ? length : size - 1);
    if (copied > 0) std::memcpy(value, fallback, copied);
    value[copied] = '\0';
    return copied;
}

DWORD ForwardingFileSystem::RefusedList(LPWSTR list, DWORD size) {
    if (size >= 2) list[0] = list[1] = L'\0';
    return 0;
}

DWORD ErrorFor(FileCall call, bool lasting) {
    switch (call) {
        case FileCall::WriteFile:
        case FileCall::SetEndOfFile:
            return ERROR_DISK_FULL;
        case FileCall::CreateFileW:
        case FileCall::MoveFileExW:
        case FileCall::DeleteFileW:
        case FileCall::CreateDirectoryW:
        case FileCall::RemoveDirectoryW:
        case FileCall::SetFileInformationByHandle:
        case FileCall::SetFileAttributesW:
        case FileCall::WritePrivateProfileStringW:
            return lasting ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION;
        case FileCall::GetFileAttributesW:
        case FileCall::GetFileAttributesExW:
        case FileCall::FindFirstFileW:
        case FileCall::GetFileSecurityW:
        case FileCall::CreateMutexW:
        case FileCall::WaitForSingleObject:
        case FileCall::OpenProcess:
        case FileCall::OpenProcessToken:
        case FileCall::GetTokenInformation:
            return ERROR_ACCESS_DENIED;
        case FileCall::GetPrivateProfileStringA:
        case FileCall::GetPrivateProfileSectionW:
        case FileCall::GetPrivateProfileSectionNamesW:
            return ERROR_FILE_NOT_FOUND;
        default:
            return ERROR_IO_DEVICE;  // flushes, reads, and what is asked of an open file
    }
}

bool FailingFileSystem::Refused(FileCall call) {
    if (call == FileCall::CloseHandle || call == FileCall::FindClose || call == FileCall::ReleaseMutex) return false;
    unsigned n = ++calls_;
    if (onlyKind_) {
        if (call != kind_) return false;
        n = ++kindCalls_;
    }
    const bool fails = failAt_ != 0 && (mode_ == Mode::Once ? n == failAt_ : n >= failAt_);
    if (!fails) return false;
    if (!failed_) firstFailed_ = call;
    failed_ = true;
    SetLastError(ErrorFor(call, mode_ == Mode::FromThenOn));
    return true;
}

HANDLE PrivateLockFileSystem::CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name) {
    if (!name) return ForwardingFileSystem::CreateMutexW(security, owned, name);
    const std::wstring own = std::wstring(name) + L"-" + std::to_wstring(GetCurrentProcessId());
    return ForwardingFileSystem::CreateMutexW(security, owned, own.c_str());
}

}  // namespace sorelune
