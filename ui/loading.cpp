// Loading the stored values into the window.
#include "ui/loading.h"

#include <iterator>

#include "settings_store/settings_store.h"
#include "ui/controls.h"
#include "ui/layout.h"

namespace sorelune {

std::string& FlagTextOf(AppState& state, SettingKey key) {
    switch (key) {
        case SettingKey::AutoOverlay:
            return state.autoOverlay;
        case SettingKey::HuntPortFlag:
            return state.huntPortFlag;
        case SettingKey::DevLogFlag:
        default:
            return state.devLogFlag;
    }
}

void LoadSettings(HWND window, AppState& state) {
    state.installDir = kInstallDir;
    const SettingsStore store(state.installDir);
    // Each file stays open while its values are read, so that a program
    // cannot lock it in between unnoticed.
    UniqueHandle holds[std::size(kIniFiles)];
    state.unreadFiles.clear();
    for (std::size_t i = 0; i < std::size(kIniFiles); ++i) {
        if (store.OpenForReading(kIniFiles[i], &holds[i]) == FileAccess::Unreadable) {
            state.unreadFiles.push_back(kIniFiles[i]);
        }
    }

    for (SettingKey id : kLoadOrder) {
        const SettingInfo& setting = SettingOf(id);
        if (setting.isFlag) {
            FlagTextOf(state, id) = store.ReadSetting(setting.file, setting.key);
        } else {
            SetControlText(window, ControlFor(id)->id, store.ReadSetting(setting.file, setting.key));
        }
    }
    for (const SettingInfo& setting : kSettings) {
        if (setting.isFlag) SetChecked(window, ControlFor(setting.id)->id, FlagIsOn(FlagTextOf(state, setting.id)));
    }
}

}  // namespace sorelune
