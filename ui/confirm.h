// The confirm button: save all seven settings, tell the operator, restart
// the main program and close.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/app_state.h"

namespace sorelune {

inline constexpr char kSavedText[] = "采集系统设置成功，软件重启后生效！";
inline constexpr char kSavedCaption[] = "信息：";
inline constexpr char kSaveFailedText[] = "采集系统设置保存失败，设置未生效！";
inline constexpr char kSaveFailedCaption[] = "错误：";

// The failure message: the fixed text, then each file that could not be
// written on a line of its own, each named once, in the order first met.
std::string SaveFailureMessage(const std::vector<std::string>& failedPaths);

void ConfirmSettings(HWND window, AppState& state);

}  // namespace sorelune
