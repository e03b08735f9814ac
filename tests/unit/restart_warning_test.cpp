// The warning of a confirm whose restart of the main program failed.
#include "ui/restart_warning.h"

#include <gtest/gtest.h>

#include "base/code_page.h"

namespace sorelune {
namespace {

TEST(RestartWarningText, WhatFailedThenTheProgramAndTheSystemsReason) {
    const std::wstring exe = L"C:\\Program Files\\Tolvex\\Corvanta\\corvanta.exe";
    const std::wstring started = std::wstring(kNotStartedText) + L"\r\n" + exe;
    const std::wstring ended = std::wstring(kNotEndedText) + L"\r\n" + exe;
    const struct {
        const char* name;
        RestartFailure failure;
        std::wstring program;
        std::wstring systemText;
        std::wstring expected;
    } cases[] = {
        {"not started, no such file", RestartFailure::NotStarted, exe, L"系统找不到指定的文件。\r\n",
         started + L"：系统找不到指定的文件。"},
        {"not started, its insert filled with the path", RestartFailure::NotStarted, exe,
         L"%1 不是有效的 Win32 应用程序。\r\n", started + L"：" + exe + L" 不是有效的 Win32 应用程序。"},
        {"every insert, with or without a format", RestartFailure::NotStarted, exe, L"%1!s! or %2, %12; 100%%",
         started + L"：" + exe + L" or " + exe + L", " + exe + L"; 100%%"},
        {"not ended, access denied", RestartFailure::NotEnded, exe, L"Access is denied. \r\n",
         ended + L"：Access is denied."},
        {"not ended, the wait ran out", RestartFailure::NotEnded, exe, L"The wait operation timed out.\r\n",
         ended + L"：The wait operation timed out."},
        {"not ended, known by its name only", RestartFailure::NotEnded, L"CORVANTA.EXE", L"拒绝访问。",
         std::wstring(kNotEndedText) + L"\r\nCORVANTA.EXE：拒绝访问。"},
        {"no reason given: the program alone", RestartFailure::NotStarted, exe, L"", started},
        {"a reason of blanks only: the program alone", RestartFailure::NotEnded, exe, L" \r\n", ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RestartWarningText(c.failure, c.program, c.systemText), c.expected);
    }

    // On code page 936 the operator reads these GBK bytes: 警告： and the two first lines.
    EXPECT_EQ(std::wstring(kRestartWarningCaption), Widen("\xBE\xAF\xB8\xE6\xA3\xBA", 936));
    EXPECT_EQ(std::wstring(kNotStartedText),
              Widen("\xD6\xF7\xB3\xCC\xD0\xF2\xCE\xB4\xC4\xDC\xC6\xF4\xB6\xAF\xA3\xAC\xC9\xE8\xD6\xC3\xBD\xAB\xD4\xDA"
                    "\xC6\xE4\xCF\xC2\xB4\xCE\xC6\xF4\xB6\xAF\xCA\xB1\xC9\xFA\xD0\xA7\xA3\xA1",
                    936));
}

TEST(FilledInserts, LeavesEverythingButTheInsertsAsItIs) {
    const struct {
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {L"%1", L"X"},
        {L"a %1 b %1", L"a X b X"},
        {L"%99 and %9", L"X and X"},
        {L"%1!ls! end", L"X end"},
        {L"%1!unclosed", L"X!unclosed"},
        {L"%0 %% %n 50% %", L"%0 %% %n 50% %"},
        {L"no inserts", L"no inserts"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FilledInserts(c.text, L"X"), c.expected);
}

}  // namespace
}  // namespace sorelune
