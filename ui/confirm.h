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
// Beside a file that could not be read when the window was filled.
inline constexpr char kUnreadAtLoadText[] = "打开窗口时无法读取此文件，请关闭本工具后重新打开";
// Beside a file that another program kept changing while it was saved.
inline constexpr char kChangedMeanwhileText[] = "保存期间此文件被其他程序修改，请重试";
// After the label of a box that holds a character the code page cannot hold.
inline constexpr char kUnsavableText[] = "含有无法保存的字符";

struct FailedFile {
    std::string path;
    std::string reason;  // empty when there is none to give
};

// The failure message: the fixed text, then each file that could not be
// saved on a line of its own ("path：reason", or the path alone), then each
// box that holds a character that cannot be saved, by its label.
std::string SaveFailureMessage(const std::vector<FailedFile>& files, const std::vector<std::string>& unsavableLabels);

// A system message without the line ends and blanks it ends with.
std::string TrimmedReason(std::string text);

void ConfirmSettings(HWND window, AppState& state);

}  // namespace sorelune
