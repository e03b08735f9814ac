// The platform's profile functions for one key.
#include "file_commit/profile_value.h"

#include "base/code_page.h"
#include "base/growing_read.h"
#include "file_commit/file_system.h"
#include "file_commit/profile_check.h"
#include "file_commit/profile_text.h"

namespace sorelune {

std::string ReadProfileValue(const std::string& path, const char* section, const char* key) {
    const char* trimmedPath = SkipLeadingBlanks(path.c_str());
    const char* trimmedSection = SkipLeadingBlanks(section);
    const char* trimmedKey = SkipLeadingBlanks(key);
    if (!*trimmedPath || !*trimmedSection || !*trimmedKey) return std::string();

    // Read whole: a value cut here would be written back cut on the next save.
    return ReadWithGrowingBuffer(
        [&](char* buffer, std::size_t size) -> std::size_t {
            return Files().GetPrivateProfileStringA(trimmedSection, trimmedKey, "", buffer, static_cast<DWORD>(size),
                                                    trimmedPath);
        },
        kFirstValueBuffer);
}

std::vector<std::wstring> ReadProfileSection(const std::wstring& path, const wchar_t* section, std::size_t firstSize) {
    // Cut, the call returns the buffer's size less two.
    return SplitNulList(ReadWithGrowingBuffer<std::wstring>(
        [&](wchar_t* buffer, std::size_t size) -> std::size_t {
            return Files().GetPrivateProfileSectionW(section, buffer, static_cast<DWORD>(size), path.c_str());
        },
        firstSize, 2));
}

std::vector<std::wstring> ReadProfileSectionNames(const std::wstring& path, std::size_t firstSize) {
    return SplitNulList(ReadWithGrowingBuffer<std::wstring>(
        [&](wchar_t* buffer, std::size_t size) -> std::size_t {
            return Files().GetPrivateProfileSectionNamesW(buffer, static_cast<DWORD>(size), path.c_str());
        },
        firstSize, 2));
}

std::vector<std::string> ReadProfileKeys(const std::string& path, const char* section) {
    const std::string list = ReadWithGrowingBuffer(
        [&](char* buffer, std::size_t size) -> std::size_t {
            return Files().GetPrivateProfileStringA(section, nullptr, "", buffer, static_cast<DWORD>(size),
                                                    path.c_str());
        },
        4096, 2);
    std::vector<std::string> keys;
    for (std::size_t at = 0; at < list.size(); at += keys.back().size() + 1) keys.emplace_back(list.c_str() + at);
    return keys;
}

bool WriteProfileValue(const std::wstring& path, const char* section, const char* key, const std::string& value,
                       DWORD* error) {
    // The ANSI writer silently cuts a value of 32,767 characters or more and
    // still reports success; the wide one writes it whole, and into an ANSI
    // file it writes ANSI again. Every value takes this one path.
    const std::wstring wideSection = Widen(section);
    const std::wstring wideKey = Widen(key);
    const std::wstring wideValue = Widen(value);
    SetLastError(ERROR_SUCCESS);  // a failure the writer gives no reason for shows none, not a stale one
    const bool taken = Files().WritePrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideValue.c_str(),
                                                          path.c_str()) != FALSE;
    if (error) *error = taken ? ERROR_SUCCESS : GetLastError();
    return taken;
}

}  // namespace sorelune
