// The confirm button: save all seven settings, tell the operator, restart
// the main program and close.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/app_state.h"

namespace sorelune {

inline constexpr wchar_t kSavedText[] = L"采集系统设置成功，软件重启后生效！";
inline constexpr wchar_t kSavedCaption[] = L"信息：";
inline constexpr wchar_t kSaveFailedText[] = L"采集系统设置保存失败，设置未生效！";
inline constexpr wchar_t kSaveFailedCaption[] = L"错误：";
// Beside a file that could not be read when the window was filled.
inline constexpr wchar_t kUnreadAtLoadText[] = L"打开窗口时无法读取此文件，请关闭本工具后重新打开";
// Beside a file that another program kept changing while it was saved.
inline constexpr wchar_t kChangedMeanwhileText[] = L"保存期间此文件被其他程序修改，请重试";
// Beside each file when another window's save went on past the wait.
inline constexpr wchar_t kOtherSaveText[] = L"另一个窗口正在保存设置，请稍后重试";
// After the label of a box that holds a character the code page cannot hold.
inline constexpr wchar_t kUnsavableText[] = L"含有无法保存的字符";

struct FailedFile {
    std::wstring path;
    std::wstring reason;  // empty when there is none to give
};

// The failure message: the fixed text, then each file that could not be
// saved on a line of its own ("path：reason", or the path alone), then each
// box that holds a character that cannot be saved, by its label.
std::wstring SaveFailureMessage(const std::vector<FailedFile>& files, const std::vector<std::wstring>& unsavableLabels);

// A system message without the line ends and blanks it ends with.
std::wstring TrimmedReason(std::wstring text);

void ConfirmSettings(HWND window, AppState& state);

}  // namespace sorelune
