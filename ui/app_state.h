// The texts that the window's handlers share from start to exit.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "settings_store/setting_keys.h"
#include "settings_store/value_merge.h"

namespace sorelune {

// The main program's installation directory, with its closing backslash.
inline constexpr char kInstallDir[] = "C:\\Program Files\\Tolvex\\Corvanta\\";

// One key as the window was filled: what was stored, and what its control showed.
struct LoadedSetting {
    std::string stored;
    std::wstring shownText;
    bool shownChecked = false;
};

struct AppState {
    std::string installDir;
    // Values of the three flags between loading and saving.
    std::string autoOverlay;
    std::string huntPortFlag;
    std::string devLogFlag;
    // INI files that existed but could not be read when the window was
    // filled: the window's values for them are not the stored ones.
    std::vector<std::string> unreadFiles;
    // The seven keys as loaded, in the order of kSettings: a confirm
    // overwrites what another program changed since only where the
    // operator changed it too.
    std::array<LoadedSetting, kSettingCount> loaded;
    // The bytes each file's values were loaded from: a save that finds them
    // still there takes the values as loaded instead of reading them again.
    LoadedFiles loadedFiles;

    // The exit action: gives up every text once the window is gone.
    void Release() {
        for (std::string* text : {&installDir, &devLogFlag, &autoOverlay, &huntPortFlag}) {
            std::string().swap(*text);
        }
        std::vector<std::string>().swap(unreadFiles);
        loaded = {};
        loadedFiles = {};
    }
};

}  // namespace sorelune
