// The window procedure of the test programs' bare windows.
#pragma once

#include <windows.h>

namespace sorelune {

// Ends the message loop when the window goes; everything else is the default.
inline LRESULT CALLBACK QuitOnDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    // Texts reach it in the form its window was made for.
    return IsWindowUnicode(hwnd) ? DefWindowProcW(hwnd, message, wParam, lParam)
                                 : DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace sorelune
