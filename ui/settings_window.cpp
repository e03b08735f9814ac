// Window procedure and the handlers of the settings window.
#include "ui/settings_window.h"

#include "app/resource.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/loading.h"

namespace sorelune {

bool SettingsWindow::Create(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               LR_DEFAULTCOLOR));
    // IDC_ARROW is a resource number, the same for the wide call.
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc)) return false;

    const int left = CentredOrigin(GetSystemMetrics(SM_CXSCREEN), kWindowWidth);
    const int top = CentredOrigin(GetSystemMetrics(SM_CYSCREEN), kWindowHeight);
    // Created hidden: WM_CREATE fills the controls before anyone sees them.
    if (!CreateWindowExW(0, kWindowClass, kWindowCaption, kWindowStyle, left, top, kWindowWidth, kWindowHeight, nullptr,
                         nullptr, instance, this)) {
        return false;
    }
    SetWindowPos(hwnd_, nullptr, left, top, kWindowWidth, kWindowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetFocus(lastFocus_);
    return true;
}

LRESULT CALLBACK SettingsWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<SettingsWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SettingsWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT SettingsWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate() ? 0 : -1;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_ACTIVATE:
            OnActivate(wParam);
            break;
        case WM_SETFOCUS:
            OnSetFocus();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool SettingsWindow::OnCreate() {
    for (const ControlRow& row : kControls) {
        if (!CreateControl(hwnd_, row)) return false;
    }
    for (const ControlRow& row : kControls) ShowWindow(GetDlgItem(hwnd_, row.id), SW_SHOWNA);
    // Both window icons, so that the title bar and the taskbar show the program's own.
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, GetClassLongPtrW(hwnd_, GCLP_HICON));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, GetClassLongPtrW(hwnd_, GCLP_HICONSM));
    LoadSettings(hwnd_, state_);
    lastFocus_ = GetDlgItem(hwnd_, IDC_EDIT_COPY_PATH);
    return true;
}

void SettingsWindow::OnCommand(int id, int code) {
    switch (id) {
        case IDC_BUTTON_CONFIRM:
            if (code == BN_CLICKED) ConfirmSettings(hwnd_, state_);
            break;
        case IDCANCEL:
            // Escape closes exactly like the close box.
            SendMessageW(hwnd_, WM_CLOSE, 0, 0);
            break;
        case IDOK:
            // Enter: there is no default button, so nothing happens.
            break;
    }
}

void SettingsWindow::OnActivate(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
    }
}

void SettingsWindow::OnSetFocus() {
    if (lastFocus_) SetFocus(lastFocus_);
}

void SettingsWindow::OnDestroy() { PostQuitMessage(0); }

}  // namespace sorelune
