// The baseline that the tool's start-up is measured against: one empty window
// of the tool's class, styles, caption, size and position, shown the way the
// tool shows its own, with the same message loop. Nothing is read, no
// control is made, no common controls or icon are loaded.
//
// Built with DESIGN_FLOOR (and the tool's manifest) it is the floor of the
// design instead: it also loads the common controls 6 and shows all the
// tool's captions, Chinese text in the default GUI font, in one label; the
// tool cannot do without either. Still nothing of the tool's own work.
//
// Built with SAME_CONTROLS (and the tool's manifest) it makes the tool's
// sixteen controls from the tool's own table through the tool's own
// funnel, shown and focused as the tool shows them, in place of the label:
// everything but reading the settings and the icons. It keeps the table's
// 96-DPI pixels and the stock font at any DPI, so that the tool's scaling
// counts as the tool's own work.
#include <windows.h>
#if defined(DESIGN_FLOOR) || defined(SAME_CONTROLS)
#include <commctrl.h>
#endif
#ifdef DESIGN_FLOOR
#include <string>
#endif
#ifdef SAME_CONTROLS
#include "ui/controls.h"
#endif

#include "tests/support/quit_on_destroy.h"
#include "ui/control_ids.h"
#include "ui/layout.h"
#include "ui/settings_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace sorelune;
#if defined(DESIGN_FLOOR) || defined(SAME_CONTROLS)
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
#endif
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = QuitOnDestroy;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc)) return 1;

    const int left = CentredOrigin(GetSystemMetrics(SM_CXSCREEN), kWindowWidth);
    const int top = CentredOrigin(GetSystemMetrics(SM_CYSCREEN), kWindowHeight);
    HWND hwnd = CreateWindowExW(0, kWindowClass, kWindowCaption, kWindowStyle, left, top, kWindowWidth, kWindowHeight,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
#ifdef DESIGN_FLOOR
    std::wstring captions;
    for (const ControlRow& row : kControls) captions += row.caption;
    RECT client;
    GetClientRect(hwnd, &client);
    HWND label = CreateWindowExW(0, L"STATIC", captions.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                                 client.right, client.bottom, hwnd, nullptr, instance, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
#endif
#ifdef SAME_CONTROLS
    for (const ControlRow& row : kControls) {
        if (!CreateControl(hwnd, row)) return 1;
    }
    for (const ControlRow& row : kControls) ShowWindow(GetDlgItem(hwnd, row.id), SW_SHOWNA);
#endif
    SetWindowPos(hwnd, nullptr, left, top, kWindowWidth, kWindowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
#ifdef SAME_CONTROLS
    SetFocus(GetDlgItem(hwnd, IDC_EDIT_COPY_PATH));
#endif

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
