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

namespace {

// ANSI text as UTF-16, through the ANSI code page.
std::wstring Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

}  // namespace

bool SettingsStore::WriteSetting(const char* file, const char* key, const std::string& value) const {
    // The ANSI writer silently cuts a value of 32,767 characters or more and
    // still reports success; the wide one writes it whole, and into an ANSI
    // file it writes ANSI again. Every value takes this one path.
    const std::wstring path = Widen(PathOf(file));
    return WritePrivateProfileStringW(Widen(kSection).c_str(), Widen(key).c_str(), Widen(value).c_str(),
                                      path.c_str()) != FALSE;
}

}  // namespace sorelune
