// The failure message of a confirm that could not save.
#include "ui/confirm.h"

#include <gtest/gtest.h>

#include "base/code_page.h"
#include "ui/layout.h"

namespace sorelune {
namespace {

TEST(SaveFailureMessage, OneLinePerFileWithItsReasonThenTheBoxesThatCannotBeSaved) {
    const std::wstring s = L"C:\\d\\settings.ini";
    const std::wstring c = L"C:\\d\\corvanta.ini";
    const std::wstring full = L"磁盘满。";
    const std::wstring path = L"存储路径：";
    const std::wstring count = L"采集口数：";
    struct Case {
        std::vector<FailedFile> files;
        std::vector<std::wstring> labels;
        const wchar_t* expected;
    } cases[] = {
        {{{c, L""}}, {}, L"采集系统设置保存失败，设置未生效！\r\nC:\\d\\corvanta.ini"},
        {{{s, full}, {c, full}},
         {},
         L"采集系统设置保存失败，设置未生效！\r\nC:\\d\\settings.ini：磁盘满。\r\nC:\\d\\corvanta.ini：磁盘满。"},
        {{{c, kUnreadAtLoadText}},
         {},
         L"采集系统设置保存失败，设置未生效！\r\n"
         L"C:\\d\\corvanta.ini：打开窗口时无法读取此文件，请关闭本工具后重新打开"},
        {{}, {path}, L"采集系统设置保存失败，设置未生效！\r\n存储路径：含有无法保存的字符"},
        {{{s, kUnreadAtLoadText}},
         {path, count},
         L"采集系统设置保存失败，设置未生效！\r\n"
         L"C:\\d\\settings.ini：打开窗口时无法读取此文件，请关闭本工具后重新打开\r\n"
         L"存储路径：含有无法保存的字符\r\n采集口数：含有无法保存的字符"},
    };
    for (const Case& t : cases) EXPECT_EQ(SaveFailureMessage(t.files, t.labels), t.expected);
    // The labels the message names are the window's own.
    EXPECT_EQ(std::wstring(LabelFor(SettingKey::CopyPath)->caption), path);
    EXPECT_EQ(std::wstring(LabelFor(SettingKey::DevCount)->caption), count);

    // On code page 936 the operator reads these GBK bytes, as before the
    // window became Unicode: 采集系统设置保存失败，设置未生效！ and 存储路径：含有无法保存的字符
    EXPECT_EQ(kSaveFailedText, Widen("\xB2\xC9\xBC\xAF\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3\xB1\xA3\xB4\xE6\xCA\xA7"
                                     "\xB0\xDC\xA3\xAC\xC9\xE8\xD6\xC3\xCE\xB4\xC9\xFA\xD0\xA7\xA3\xA1",
                                     936));
    EXPECT_EQ(path + kUnsavableText, Widen("\xB4\xE6\xB4\xA2\xC2\xB7\xBE\xB6\xA3\xBA\xBA\xAC\xD3\xD0\xCE\xDE\xB7\xA8"
                                           "\xB1\xA3\xB4\xE6\xB5\xC4\xD7\xD6\xB7\xFB",
                                           936));
}

TEST(TrimmedReason, DropsTheLineEndsAndBlanksASystemMessageEndsWith) {
    const struct {
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {L"磁盘满。\r\n", L"磁盘满。"},
        {L"There is not enough space on the disk. \r\n", L"There is not enough space on the disk."},
        {L"Access is denied.", L"Access is denied."},
        {L" \r\n", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimmedReason(c.text), c.expected);
}

}  // namespace
}  // namespace sorelune
