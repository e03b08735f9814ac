// The warning after a confirm whose restart of the main program failed:
// the settings are saved, but the main program does not run with them yet.
#pragma once

#include <string>

#include "process/restart_outcome.h"

namespace sorelune {

inline constexpr wchar_t kRestartWarningCaption[] = L"警告：";
inline constexpr wchar_t kNotStartedText[] = L"主程序未能启动，设置将在其下次启动时生效！";
inline constexpr wchar_t kNotEndedText[] = L"运行中的主程序未能结束，设置将在其重启后生效！";

// A system message with its inserts (%1 to %99, with or without a !format!)
// filled with `value`: the messages about a file name the file there.
std::wstring FilledInserts(const std::wstring& text, const std::wstring& value);

// The warning's text: the line for what failed, then "program：reason" on a
// line of its own, with the inserts of the system's message filled with the
// program, or the program alone where the system gives no reason.
std::wstring RestartWarningText(RestartFailure failure, const std::wstring& program, const std::wstring& systemText);

// After the success box: shows the warning when the restart failed, and
// returns once the operator has dismissed it. Nothing when all went well.
void WarnIfNotRestarted(const RestartOutcome& outcome);

}  // namespace sorelune
