// Loading the stored values into the window.
#include "ui/loading.h"

#include <utility>

#include "settings_store/settings_load.h"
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
    StoredSettings stored = LoadStoredSettings(SettingsStore(state.installDir));
    state.unreadFiles = stored.unreadFiles;
    state.loadedFiles = std::move(stored.files);
    for (SettingKey id : kLoadOrder) {
        const std::string& value = stored.values[IndexOf(id)];
        if (SettingOf(id).isFlag) {
            FlagTextOf(state, id) = value;
        } else {
            SetControlText(window, ControlFor(id)->id, value);
        }
    }
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const SettingInfo& setting = kSettings[i];
        const int control = ControlFor(setting.id)->id;
        if (setting.isFlag) SetChecked(window, control, FlagIsOn(FlagTextOf(state, setting.id)));
        // As the control shows it, so that a confirm can tell what the operator changed.
        state.loaded[i] = {stored.values[i], setting.isFlag ? std::wstring() : ControlUnicodeText(window, control),
                           setting.isFlag && IsChecked(window, control)};
    }
}

}  // namespace sorelune
