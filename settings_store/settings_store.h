// Reads and writes single keys of section "settings" in the main program's INI files.
#pragma once

#include <string>

namespace sorelune {

class SettingsStore {
public:
    // `folder` ends with a backslash; the program passes InstallDir.
    explicit SettingsStore(std::string folder) : folder_(std::move(folder)) {}

    std::string PathOf(const char* file) const { return folder_ + file; }

    // The whole value, or empty text for a missing file, section or key.
    std::string ReadSetting(const char* file, const char* key) const;

    // Replaces one key, creating file and section if needed; an empty value
    // keeps the key with nothing after '='. True when the platform took it.
    bool WriteSetting(const char* file, const char* key, const std::string& value) const;

private:
    std::string folder_;
};

}  // namespace sorelune
