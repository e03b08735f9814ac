// Reads and writes single keys of section "settings" in the main program's INI files.
#pragma once

#include <windows.h>

#include <string>

#include "base/unique_handle.h"
#include "file_commit/commit.h"

namespace sorelune {

// What reading an INI file met when the window was filled.
enum class FileAccess {
    Absent,      // no file there (a folder in its place counts as none): nothing stored to protect
    Readable,
    Unreadable,  // a file that exists but could not be opened (held without sharing, access denied)
};

class SettingsStore {
public:
    // `folder` ends with a backslash; the program passes InstallDir.
    explicit SettingsStore(std::string folder) : folder_(std::move(folder)) {}

    std::string PathOf(const char* file) const { return folder_ + file; }
    // The two INI files, as one commit changes them.
    FileSet Files() const;

    // Whether `file` can be read now. A readable file stays open in `hold`
    // (shared with every other reader and writer), so that no program can
    // lock it against the reads that follow until the caller lets go.
    FileAccess OpenForReading(const char* file, UniqueHandle* hold) const;

    // The whole value, or empty text for a missing file, section or key.
    std::string ReadSetting(const char* file, const char* key) const;
    // The same from the INI file at `path`, wherever it lies.
    static std::string ReadSettingAt(const std::string& path, const char* key);

    // Replaces one key, creating file and section if needed; an empty value
    // keeps the key with nothing after '='. True when the platform took it;
    // else `error` gets the system's reason (0 when it gave none).
    bool WriteSetting(const char* file, const char* key, const std::string& value, DWORD* error = nullptr) const;
    // The same into the INI file at `path`, wherever it lies.
    static bool WriteSettingAt(const std::wstring& path, const char* key, const std::string& value,
                               DWORD* error = nullptr);

private:
    std::string folder_;
};

}  // namespace sorelune
