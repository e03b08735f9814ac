// The floor that the tool's start-up is measured against: one empty window
// of the tool's class, styles, caption, size and position, shown the way the
// tool shows its own, with the same message loop. Nothing is read, no
// control is made, no common controls or icon are loaded.
#include <windows.h>

#include "ui/control_ids.h"
#include "ui/layout.h"
#include "ui/settings_window.h"

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace sorelune;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExA(&wc)) return 1;

    const int left = CentredOrigin(GetSystemMetrics(SM_CXSCREEN), kWindowWidth);
    const int top = CentredOrigin(GetSystemMetrics(SM_CYSCREEN), kWindowHeight);
    HWND hwnd = CreateWindowExA(0, kWindowClass, kWindowCaption, kWindowStyle, left, top, kWindowWidth, kWindowHeight,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    SetWindowPos(hwnd, nullptr, left, top, kWindowWidth, kWindowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNORMAL);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
