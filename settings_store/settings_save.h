// Saving the seven settings: both INI files replaced in one step each, or neither.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "settings_store/setting_keys.h"
#include "settings_store/settings_store.h"

namespace sorelune {

// A file that could not be saved, and why.
struct FileProblem {
    std::string path;
    // It could not be read when the window was filled: the window's values
    // for it are not the stored ones.
    bool unreadAtLoad = false;
    // What the system said went wrong, or 0 when it said nothing (a staged
    // copy that did not read back as written: a short write looks so).
    DWORD error = 0;
};

struct SaveAnswer {
    std::vector<FileProblem> files;      // each file once, in the order first met
    std::vector<SettingKey> unsavable;   // values with a character the code page cannot hold
    bool saved() const { return files.empty() && unsavable.empty(); }
};

// The seven values in the order of kSettings; an empty one holds a
// character the ANSI code page cannot hold.
using SettingValues = std::array<std::optional<std::string>, kSettingCount>;

// Writes nothing when a value cannot be held or a file in `unreadFiles`
// could not be read when the window was filled. Otherwise each file is
// copied beside itself, the seven keys are written into the copies in
// their fixed order, each copy is read back and checked against its
// original, and only when both hold is each put in place of its original
// in one step. Staged copies never outlive the call.
SaveAnswer SaveSettings(const SettingsStore& store, const SettingValues& values,
                        const std::vector<std::string>& unreadFiles);

// The name a save stages `file` under: beside it, and of this process only,
// so that two windows saving at once or a copy left by a crash never meet.
std::string StagedNameOf(const char* file);

}  // namespace sorelune
