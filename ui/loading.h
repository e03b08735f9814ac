// Filling the window from the two INI files.
#pragma once

#include <windows.h>

#include <string>

#include "ui/app_state.h"
#include "settings_store/setting_keys.h"

namespace sorelune {

// The shared text that holds a flag's value between loading and saving.
std::string& FlagTextOf(AppState& state, SettingKey key);

// Sets InstallDir, reads the seven keys, fills the edit boxes, keeps the
// flag values and ticks the boxes whose flag is "1".
void LoadSettings(HWND window, AppState& state);

}  // namespace sorelune
