// Saving the seven settings and restarting the main program.
#include "ui/confirm.h"

#include "app/code_page.h"
#include "process/main_program.h"
#include "settings_store/setting_keys.h"
#include "settings_store/settings_save.h"
#include "settings_store/settings_store.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/loading.h"

namespace sorelune {

std::string SaveFailureMessage(const std::vector<FailedFile>& files, const std::vector<std::string>& unsavableLabels) {
    std::string message = kSaveFailedText;
    for (const FailedFile& file : files) {
        message += "\r\n" + file.path;
        if (!file.reason.empty()) message += "：" + file.reason;
    }
    for (const std::string& label : unsavableLabels) message += "\r\n" + label + kUnsavableText;
    return message;
}

std::string TrimmedReason(std::string text) {
    // No GBK trail byte is a blank or a line end, so this never cuts a character.
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

namespace {

// What the system says an error code means, in its own language.
std::string SystemReason(DWORD error) {
    if (error == 0) return std::string();
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 && text ? std::string(text, length) : std::string();
    LocalFree(text);
    return TrimmedReason(reason);
}

// The seven values as the window holds them, in the order of the key table.
SettingValues ValuesOf(HWND window, AppState& state) {
    SettingValues values;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const SettingInfo& setting = kSettings[i];
        const int control = ControlFor(setting.id)->id;
        if (setting.isFlag) {
            values[i] = FlagTextOf(state, setting.id) = FlagText(IsChecked(window, control));
        } else {
            // Taken as Unicode, so that a character the code page cannot
            // hold is caught instead of saved as '?'.
            values[i] = NarrowExactly(ControlUnicodeText(window, control));
        }
    }
    return values;
}

std::string FailureMessageOf(const SaveAnswer& answer) {
    std::vector<FailedFile> files;
    for (const FileProblem& problem : answer.files) {
        files.push_back({problem.path, problem.unreadAtLoad       ? kUnreadAtLoadText
                                       : problem.changedMeanwhile ? kChangedMeanwhileText
                                                                  : SystemReason(problem.error)});
    }
    std::vector<std::string> labels;
    for (SettingKey key : answer.unsavable) labels.push_back(LabelFor(key)->caption);
    return SaveFailureMessage(files, labels);
}

}  // namespace

void ConfirmSettings(HWND window, AppState& state) {
    const SaveAnswer answer = SaveSettings(SettingsStore(state.installDir), ValuesOf(window, state), state.unreadFiles);
    // Task-modal with no owner: the settings window takes no input while
    // the box is up, and the box is not tied to a window that is closing.
    if (!answer.saved()) {
        // Nothing was restarted and the window stays as it was, so that the
        // operator can mend the cause and confirm again without retyping.
        MessageBoxA(nullptr, FailureMessageOf(answer).c_str(), kSaveFailedCaption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    MessageBoxA(nullptr, kSavedText, kSavedCaption, MB_OK | MB_TASKMODAL);
    RestartMainProgram(state.installDir);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

}  // namespace sorelune
