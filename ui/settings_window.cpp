// Window procedure and the handlers of the settings window.
#include "ui/settings_window.h"

#include <utility>

#include "ui/confirm.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/dpi_resources.h"
#include "ui/layout.h"
#include "ui/loading.h"
#include "ui/window_dpi.h"

namespace sorelune {

bool SettingsWindow::Create(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    // The icons of the system DPI, at which the window is made, go with the
    // class: taken as the window is made, they cost none of the conversions
    // (some ms under Wine) that icons handed to a made window cost. A window
    // at another DPI sets its own (TakeFontAndIconsFor).
    const int systemDpi = SystemDpi();
    classBigIcon_ = LoadIconForDpi(instance, SM_CXICON, systemDpi);
    classSmallIcon_ = LoadIconForDpi(instance, SM_CXSMICON, systemDpi);
    if (classBigIcon_ && classSmallIcon_) classIconsDpi_ = systemDpi;
    wc.hIcon = classBigIcon_.get();
    wc.hIconSm = classSmallIcon_.get();
    // IDC_ARROW is a resource number, the same for the wide call.
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc)) return false;

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Made at the system DPI; WM_CREATE then takes the DPI of the monitor it is on.
    PixelBox box = CentredWindowBox(screenWidth, screenHeight, systemDpi);
    // Created hidden: WM_CREATE fills the controls before anyone sees them.
    if (!CreateWindowExW(0, kWindowClass, kWindowCaption, kWindowStyle, box.left, box.top, box.width, box.height,
                         nullptr, nullptr, instance, this)) {
        return false;
    }
    box = CentredWindowBox(screenWidth, screenHeight, dpi_);
    SetWindowPos(hwnd_, nullptr, box.left, box.top, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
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
        self->OnNcDestroy();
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
        case kDpiChangedMessage:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool SettingsWindow::OnCreate() {
    dpi_ = WindowDpi(hwnd_);
    TakeFontAndIconsFor(dpi_);
    for (const ControlRow& row : kControls) {
        HWND control = CreateControl(hwnd_, row, {dpi_, font_.get()});
        if (!control) return false;
        // Without its name the box still works; a screen reader then reads its caption alone.
        if (row.kind == ControlKind::CheckBox) (void)spokenNames_.Attach(control);
    }
    for (const ControlRow& row : kControls) ShowWindow(GetDlgItem(hwnd_, row.id), SW_SHOWNA);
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

// Moved to a monitor of another scaling, or the scaling changed.
void SettingsWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    UniqueFont previous = std::move(font_);
    TakeFontAndIconsFor(dpi_);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const ControlRow& row : kControls) PlaceControl(hwnd_, row, {dpi_, font_.get()});
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // `previous` goes here, once no control draws with it.
}

void SettingsWindow::TakeFontAndIconsFor(int dpi) {
    font_ = MakeFontForDpi(dpi);
    // The class's icons show while the window has none of its own.
    if (dpi == classIconsDpi_ && !bigIcon_ && !smallIcon_) return;
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    // Both window icons, so that the title bar and the taskbar show the program's own.
    const struct {
        UniqueIcon& owned;
        int sizeMetric;
        WPARAM which;
    } icons[] = {{bigIcon_, SM_CXICON, ICON_BIG}, {smallIcon_, SM_CXSMICON, ICON_SMALL}};
    for (const auto& icon : icons) {
        UniqueIcon loaded = LoadIconForDpi(instance, icon.sizeMetric, dpi);
        if (!loaded) continue;  // the icon of the DPI before stays
        SendMessageW(hwnd_, WM_SETICON, icon.which, reinterpret_cast<LPARAM>(loaded.get()));
        icon.owned = std::move(loaded);  // the one it replaced is no longer shown
    }
}

void SettingsWindow::OnDestroy() { PostQuitMessage(0); }

// The controls are gone: nothing draws with the font or shows the icons any more.
void SettingsWindow::OnNcDestroy() {
    font_.reset();
    bigIcon_.reset();
    smallIcon_.reset();
}

}  // namespace sorelune
