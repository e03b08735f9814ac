// The platform's profile functions behind ReadSetting and WriteSetting.
#include "settings_store/settings_store.h"

#include <iterator>

#include "base/code_page.h"
#include "file_commit/profile_value.h"
#include "settings_store/setting_keys.h"

namespace sorelune {

FileSet SettingsStore::Files() const {
    return {folder_, std::vector<std::string>(std::begin(kIniFiles), std::end(kIniFiles)), kSection};
}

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
    return ReadProfileValue(path, kSection, key);
}

bool SettingsStore::WriteSetting(const char* file, const char* key, const std::string& value, DWORD* error) const {
    return WriteSettingAt(Widen(PathOf(file)), key, value, error);
}

bool SettingsStore::WriteSettingAt(const std::wstring& path, const char* key, const std::string& value,
                                   DWORD* error) {
    return WriteProfileValue(path, kSection, key, value, error);
}

}  // namespace sorelune
