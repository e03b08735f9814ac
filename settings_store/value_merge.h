// What a confirm writes for one key when another program may have changed
// the files since the window loaded them: pure rules, no calls.
#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "settings_store/setting_keys.h"

namespace sorelune {

// What a confirm knows of one key.
struct SettingEdit {
    std::string storedAtLoad;        // the stored value as the window loaded it
    bool changedByOperator = false;  // its control differs from what it showed at load
    std::optional<std::string> value;  // the window's value; empty: a character the code page cannot hold
};

// The seven in the order of kSettings.
using SettingEdits = std::array<SettingEdit, kSettingCount>;

// What the load read one INI file's values from: the very bytes, and the
// entries the reader lists in [settings] of them.
struct LoadedFile {
    std::string bytes;
    std::vector<std::wstring> listed;
};
// For each INI file, in the order of kIniFiles; nothing where there was no
// file, or where its values were read from the file as it was rather than
// from one moment's bytes.
using LoadedFiles = std::array<std::optional<LoadedFile>, std::size(kIniFiles)>;

// The window's value where the stored value is still as loaded, or where
// the operator changed the control (then the operator's value holds, even
// over another program's); nothing, so that the stored value stays as it
// is now, where only another program changed it.
std::optional<std::string> ValueToWrite(const SettingEdit& edit, const std::string& storedNow);

}  // namespace sorelune
