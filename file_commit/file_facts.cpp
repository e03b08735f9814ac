// What an open file is, owners and DACLs, the token's virtualization and the
// temporary folder, on the platform's calls.
#include "file_commit/file_facts.h"

#include <vector>

namespace sorelune {

std::optional<HandleFacts> FactsOfHandle(HANDLE file) {
    HandleFacts facts;
    if (Files().Offers(LaterCall::GetFileInformationByHandleEx)) {
        file_info::Basic basic;
        file_info::Standard standard;
        if (!Files().GetFileInformationByHandleEx(file, file_info::kBasic, &basic, sizeof(basic)) ||
            !Files().GetFileInformationByHandleEx(file, file_info::kStandard, &standard, sizeof(standard))) {
            return std::nullopt;
        }
        facts.attributes = basic.attributes;
        facts.links = standard.links;
        facts.size = static_cast<std::uint64_t>(standard.endOfFile.QuadPart);
        return facts;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!Files().GetFileInformationByHandle(file, &info)) return std::nullopt;
    facts.attributes = info.dwFileAttributes;
    facts.links = info.nNumberOfLinks;
    facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return facts;
}

std::optional<std::uint64_t> FileIndexOfHandle(HANDLE file) {
    ULONGLONG index = 0;
    if (Files().QueryFileIndex(file, &index)) return index;
    BY_HANDLE_FILE_INFORMATION info;
    if (!Files().GetFileInformationByHandle(file, &info)) return std::nullopt;
    return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

std::uint32_t VolumeSerialOf(const std::wstring& folder) {
    // The tool knows two or three folders; each is asked once.
    static std::vector<std::pair<std::wstring, std::uint32_t>> known;
    for (const auto& [path, serial] : known) {
        if (path == folder) return serial;
    }
    const FileHandle handle(Files().CreateFileW(folder.c_str(), 0,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle || !Files().GetFileInformationByHandle(handle.get(), &info)) return 0;  // asked again next time
    known.emplace_back(folder, info.dwVolumeSerialNumber);
    return info.dwVolumeSerialNumber;
}

FileStamp StampOfHandle(HANDLE file, const std::wstring& folder) {
    FileStamp stamp;
    const std::optional<std::uint64_t> index = FileIndexOfHandle(file);
    FILETIME lastWrite;
    if (!index || !Files().GetFileTime(file, nullptr, nullptr, &lastWrite)) return stamp;
    stamp.volume = VolumeSerialOf(folder);
    stamp.index = *index;
    stamp.lastWrite = (std::uint64_t{lastWrite.dwHighDateTime} << 32) | lastWrite.dwLowDateTime;
    return stamp;
}

bool SameObject(HANDLE a, HANDLE b) {
    if (Files().Offers(LaterCall::GetFileInformationByHandleEx) && Files().Offers(LaterCall::QueryFileIndex)) {
        const std::optional<std::uint64_t> indexA = FileIndexOfHandle(a), indexB = FileIndexOfHandle(b);
        file_info::Basic basicA, basicB;
        return indexA && indexB && *indexA == *indexB &&
               Files().GetFileInformationByHandleEx(a, file_info::kBasic, &basicA, sizeof(basicA)) &&
               Files().GetFileInformationByHandleEx(b, file_info::kBasic, &basicB, sizeof(basicB)) &&
               basicA.creation.QuadPart == basicB.creation.QuadPart && basicA.change.QuadPart == basicB.change.QuadPart;
    }
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    return Files().GetFileInformationByHandle(a, &infoA) && Files().GetFileInformationByHandle(b, &infoB) &&
           infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
}

bool SetLastWrite(HANDLE file, std::uint64_t lastWrite, DWORD* error) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(lastWrite & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(lastWrite >> 32);
    if (Files().SetFileTime(file, nullptr, nullptr, &time)) return true;
    *error = GetLastError();
    return false;
}

std::uint64_t NowAsFileTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

FileAccessView AccessOf(const std::wstring& path) {
    FileAccessView view;
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    // An owner and a DACL fit the first buffer for almost every file; where
    // not, the call is made again with the size it asks for.
    std::vector<std::uint64_t> buffer(128);  // aligned for the descriptor's pointers
    DWORD size = 0;
    if (!Files().GetFileSecurityW(path.c_str(), what, buffer.data(), static_cast<DWORD>(buffer.size() * 8), &size)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return view;
        buffer.assign((size + 7) / 8, 0);
        if (!Files().GetFileSecurityW(path.c_str(), what, buffer.data(), size, &size)) return view;
    }
    const PSECURITY_DESCRIPTOR descriptor = buffer.data();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL ownerDefaulted = FALSE, present = FALSE, daclDefaulted = FALSE;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        !GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &daclDefaulted)) {
        return view;
    }
    if (owner) view.owner.assign(static_cast<const char*>(owner), GetLengthSid(owner));
    view.daclPresent = present && dacl;
    view.daclProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; view.daclPresent && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return FileAccessView();
        view.aces.emplace_back(static_cast<const char*>(ace), static_cast<const ACE_HEADER*>(ace)->AceSize);
    }
    view.known = true;
    return view;
}

bool IsVirtualized() {
    HANDLE raw = nullptr;
    if (!Files().OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    FileHandle token(raw);
    DWORD enabled = 0, size = 0;
    // Windows XP knows no such class, and virtualizes nothing.
    return Files().GetTokenInformation(token.get(), TokenVirtualizationEnabled, &enabled, sizeof(enabled), &size) &&
           enabled != 0;
}

std::wstring TempFolder() {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = Files().GetTempPathW(MAX_PATH + 1, path);
    return length > 0 && length <= MAX_PATH ? std::wstring(path, length) : std::wstring();
}

}  // namespace sorelune
