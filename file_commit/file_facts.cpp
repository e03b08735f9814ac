// Owners, DACLs, the token's virtualization and the temporary folder, on the platform's calls.
#include "file_commit/file_facts.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/unique_handle.h"

namespace sorelune {

FileAccessView AccessOf(const std::wstring& path) {
    FileAccessView view;
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    (void)GetFileSecurityW(path.c_str(), what, nullptr, 0, &size);  // asks for the size only
    if (size == 0) return view;
    std::vector<std::uint64_t> buffer((size + 7) / 8);  // aligned for the descriptor's pointers
    const PSECURITY_DESCRIPTOR descriptor = buffer.data();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL ownerDefaulted = FALSE, present = FALSE, daclDefaulted = FALSE;
    if (!GetFileSecurityW(path.c_str(), what, descriptor, size, &size) ||
        !GetSecurityDescriptorControl(descriptor, &control, &revision) ||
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
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    UniqueHandle token(raw);
    DWORD enabled = 0, size = 0;
    // Windows XP knows no such class, and virtualizes nothing.
    if (!GetTokenInformation(token.get(), TokenVirtualizationEnabled, &enabled, sizeof(enabled), &size)) return false;
    return enabled != 0;
}

std::wstring TempFolder() {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    return length > 0 && length <= MAX_PATH ? std::wstring(path, length) : std::wstring();
}

}  // namespace sorelune
