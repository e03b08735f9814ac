// Saving the seven settings and restarting the main program.
#include "ui/confirm.h"

#include <algorithm>

#include "process/main_program.h"
#include "settings_store/settings_store.h"
#include "settings_store/setting_keys.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/loading.h"

namespace sorelune {

std::string SaveFailureMessage(const std::vector<std::string>& failedPaths) {
    std::string message = kSaveFailedText;
    std::vector<std::string> named;
    for (const std::string& path : failedPaths) {
        if (std::find(named.begin(), named.end(), path) != named.end()) continue;
        named.push_back(path);
        message += "\r\n" + path;
    }
    return message;
}

namespace {

// Writes all seven keys in their fixed order, also after a failed one, so
// that a file that can be written gets its keys. Returns the failed paths.
std::vector<std::string> SaveSettings(HWND window, AppState& state) {
    for (const SettingInfo& setting : kSettings) {
        if (setting.isFlag) FlagTextOf(state, setting.id) = FlagText(IsChecked(window, ControlFor(setting.id)->id));
    }
    const SettingsStore store(state.installDir);
    std::vector<std::string> failed;
    for (const SettingInfo& setting : kSettings) {
        const std::string value = setting.isFlag ? FlagTextOf(state, setting.id)
                                                 : ControlText(window, ControlFor(setting.id)->id);
        if (!store.WriteSetting(setting.file, setting.key, value)) failed.push_back(store.PathOf(setting.file));
    }
    return failed;
}

}  // namespace

void ConfirmSettings(HWND window, AppState& state) {
    const std::vector<std::string> failed = SaveSettings(window, state);
    // Task-modal with no owner: the settings window takes no input while
    // the box is up, and the box is not tied to a window that is closing.
    if (!failed.empty()) {
        // Nothing was restarted and the window stays as it was, so that the
        // operator can mend the cause and confirm again without retyping.
        MessageBoxA(nullptr, SaveFailureMessage(failed).c_str(), kSaveFailedCaption,
                    MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    MessageBoxA(nullptr, kSavedText, kSavedCaption, MB_OK | MB_TASKMODAL);
    RestartMainProgram(state.installDir);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

}  // namespace sorelune
