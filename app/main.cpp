// Entry point: prepares the process, shows the settings window, runs its loop.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/app_state.h"
#include "base/own_executable.h"
#include "base/path_text.h"
#include "ui/settings_window.h"

namespace {

// Programs the tool starts inherit its current directory, so make it the
// tool's own folder whatever folder the tool was started from.
void MakeOwnFolderCurrent() {
    const std::wstring exe = sorelune::OwnExecutablePath();
    const std::size_t folder = sorelune::FolderPartLength(exe);
    if (folder > 0) (void)SetCurrentDirectoryW(exe.substr(0, folder).c_str());  // best effort, as at any start
}

// Enter does nothing: there is no default button, and the dialog manager
// would press a push button that has the focus (it makes it the default).
bool IsEnterFor(HWND window, const MSG& msg) {
    // VK_RETURN and the carriage return it types are both 13.
    return (msg.message == WM_KEYDOWN || msg.message == WM_CHAR) && msg.wParam == VK_RETURN &&
           (msg.hwnd == window || IsChild(window, msg.hwnd));
}

int RunMessageLoop(const sorelune::SettingsWindow& window) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // The dialog manager gives the window Tab, Shift+Tab and Escape. The
        // loop is wide like the window, so that a typed character reaches
        // the edit controls as it was typed, not through the code page.
        HWND hwnd = window.hwnd();
        if (hwnd && IsEnterFor(hwnd, msg)) continue;
        if (hwnd && IsDialogMessageW(hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // No critical-error or missing-disk boxes for the tool's file operations.
    SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    MakeOwnFolderCurrent();

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    sorelune::AppState state;
    sorelune::SettingsWindow window(state);
    if (!window.Create(instance)) return 1;
    const int status = RunMessageLoop(window);
    state.Release();
    return status;
}
