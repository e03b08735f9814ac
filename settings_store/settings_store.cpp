// The platform's profile functions behind ReadSetting and WriteSetting.
#include "settings_store/settings_store.h"

#include <windows.h>

#include "app/growing_read.h"
#include "settings_store/profile_text.h"
#include "settings_store/setting_keys.h"

namespace sorelune {

std::string SettingsStore::ReadSetting(const char* file, const char* key) const {
    const std::string path = PathOf(file);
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

bool SettingsStore::WriteSetting(const char* file, const char* key, const std::string& value) const {
    const std::string path = PathOf(file);
    return WritePrivateProfileStringA(kSection, key, value.c_str(), path.c_str()) != FALSE;
}

}  // namespace sorelune
