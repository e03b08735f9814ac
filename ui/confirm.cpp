// Saving the seven settings and restarting the main program.
#include "ui/confirm.h"

#include "base/code_page.h"
#include "base/system_message.h"
#include "process/main_program.h"
#include "settings_store/setting_keys.h"
#include "settings_store/settings_save.h"
#include "settings_store/settings_store.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/loading.h"
#include "ui/restart_warning.h"

namespace sorelune {

std::wstring SaveFailureMessage(const std::vector<FailedFile>& files,
                               const std::vector<std::wstring>& unsavableLabels) {
    std::wstring message = kSaveFailedText;
    for (const FailedFile& file : files) {
        message += L"\r\n" + file.path;
        if (!file.reason.empty()) message += L"：" + file.reason;
    }
    for (const std::wstring& label : unsavableLabels) message += L"\r\n" + label + kUnsavableText;
    return message;
}

std::wstring TrimmedReason(std::wstring text) {
    const std::size_t end = text.find_last_not_of(L" \t\r\n");
    text.erase(end == std::wstring::npos ? 0 : end + 1);
    return text;
}

namespace {

// What the system says an error code means, in its own language.
std::wstring SystemReason(DWORD error) { return error == 0 ? std::wstring() : TrimmedReason(SystemMessage(error)); }

// The seven values as the window holds them, in the order of the key
// table, with what each held and showed when the window was filled.
SettingEdits EditsOf(HWND window, AppState& state) {
    SettingEdits edits;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const SettingInfo& setting = kSettings[i];
        const LoadedSetting& loaded = state.loaded[i];
        const int control = ControlFor(setting.id)->id;
        SettingEdit& edit = edits[i];
        edit.storedAtLoad = loaded.stored;
        if (setting.isFlag) {
            const bool on = IsChecked(window, control);
            edit.value = FlagTextOf(state, setting.id) = FlagText(on);
            edit.changedByOperator = on != loaded.shownChecked;
        } else {
            // Taken as Unicode, so that a character the code page cannot
            // hold is caught instead of saved as '?'.
            const std::wstring text = ControlUnicodeText(window, control);
            edit.value = NarrowExactly(text);
            edit.changedByOperator = text != loaded.shownText;
        }
    }
    return edits;
}

std::wstring FailureMessageOf(const SaveAnswer& answer) {
    std::vector<FailedFile> files;
    for (const FileProblem& problem : answer.files) {
        // The path is in the system's code page, like every path the tool uses.
        files.push_back({Widen(problem.path), problem.unreadAtLoad       ? kUnreadAtLoadText
                                              : problem.changedMeanwhile ? kChangedMeanwhileText
                                              : problem.otherSave        ? kOtherSaveText
                                                                         : SystemReason(problem.error)});
    }
    std::vector<std::wstring> labels;
    for (SettingKey key : answer.unsavable) labels.push_back(LabelFor(key)->caption);
    return SaveFailureMessage(files, labels);
}

// A box with no owner hands the activation, once gone, to whichever window
// the system picks, often another program's: the operator would type into
// nothing. It comes back here, to the control that had the focus, or to the
// first box the message named, with its text selected to be typed over.
void GiveKeyboardBack(HWND window, HWND focus, const std::vector<SettingKey>& unsavable) {
    SetForegroundWindow(window);
    if (!unsavable.empty()) {
        focus = GetDlgItem(window, ControlFor(unsavable.front())->id);
        SendMessageW(focus, EM_SETSEL, 0, -1);
    }
    if (focus && IsChild(window, focus)) SetFocus(focus);
}

}  // namespace

void ConfirmSettings(HWND window, AppState& state) {
    const SaveAnswer answer = SaveSettings(SettingsStore(state.installDir), EditsOf(window, state), state.unreadFiles, state.loadedFiles);
    // Task-modal with no owner: the settings window takes no input while
    // the box is up, and the box is not tied to a window that is closing.
    if (!answer.saved()) {
        // Nothing was restarted and the window stays as it was, so that the
        // operator can mend the cause and confirm again without retyping.
        const HWND focus = GetFocus();
        MessageBoxW(nullptr, FailureMessageOf(answer).c_str(), kSaveFailedCaption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
        GiveKeyboardBack(window, focus, answer.unsavable);
        return;
    }
    MessageBoxW(nullptr, kSavedText, kSavedCaption, MB_OK | MB_TASKMODAL);
    WarnIfNotRestarted(RestartMainProgram(state.installDir));
    PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace sorelune
