// The platform's profile functions behind ReadSetting and WriteSetting.
#include "settings_store/settings_store.h"

#include "app/code_page.h"
#include "app/growing_read.h"
#include "settings_store/profile_text.h"
#include "settings_store/setting_keys.h"

namespace sorelune {

FileAccess SettingsStore::OpenForReading(const char* file, UniqueHandle* hold) const {
    const std::wstring path = Widen(PathOf(file));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        switch (GetLastError()) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_INVALID_NAME:
            case ERROR_BAD_PATHNAME:
            case ERROR_DIRECTORY:
                return FileAccess::Absent;
            default:
                return FileAccess::Unreadable;
        }
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileAccess::Absent;
    hold->reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return *hold ? FileAccess::Readable : FileAccess::Unreadable;
}

std::string SettingsStore::ReadSetting(const char* file, const char* key) const {
    return ReadSettingAt(PathOf(file), key);
}

std::string SettingsStore::ReadSettingAt(const std::string& path, const char* key) {
    const char* trimmedPath = SkipLeadingBlanks(path.c_str());
    const char* trimmedSection = SkipLeadingBlanks(kSection);
    const char* trimmedKey = SkipLeadingBlanks(key);
    if (!*trimmedPath || !*trimmedSection || !*trimmedKey) return std::string();

    // Read whole: a value cut here would be written back cut on the next save.
    return ReadWithGrowingBuffer(
        [&](char* buffer, std::size_t size) -> std::size_t {
            return GetPrivateProfileStringA(trimmedSection, trimmedKey, "", buffer, static_cast<DWORD>(size),
                                            trimmedPath);
        },
        kFirstValueBuffer);
}

bool SettingsStore::WriteSetting(const char* file, const char* key, const std::string& value, DWORD* error) const {
    return WriteSettingAt(Widen(PathOf(file)), key, value, error);
}

bool SettingsStore::WriteSettingAt(const std::wstring& path, const char* key, const std::string& value,
                                   DWORD* error) {
    // The ANSI writer silently cuts a value of 32,767 characters or more and
    // still reports success; the wide one writes it whole, and into an ANSI
    // file it writes ANSI again. Every value takes this one path.
    const std::wstring section = Widen(kSection);
    const std::wstring wideKey = Widen(key);
    const std::wstring wideValue = Widen(value);
    SetLastError(ERROR_SUCCESS);  // a failure the writer gives no reason for shows none, not a stale one
    const bool taken = WritePrivateProfileStringW(section.c_str(), wideKey.c_str(), wideValue.c_str(), path.c_str()) !=
                       FALSE;
    if (error) *error = taken ? ERROR_SUCCESS : GetLastError();
    return taken;
}

}  // namespace sorelune
