// What the platform says of DPI. The functions for it came after Windows XP
// and are looked up when first needed; where one is missing the system DPI
// serves, the only one XP knows.
#pragma once

#include <windows.h>

namespace sorelune {

// WM_DPICHANGED, which XP's headers do not define: HIWORD(wParam) is the new
// DPI, lParam the RECT the platform suggests for the window.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// The screen's DPI as the process sees it: the system DPI for a DPI-aware process.
int SystemDpi();
// The DPI of the monitor the window is on, where the platform tells it.
int WindowDpi(HWND window);
// A system metric (SM_CXICON and the like) at `dpi`.
int SystemMetricForDpi(int index, int dpi);

}  // namespace sorelune
