// The failure message of a confirm that could not save.
#include "ui/confirm.h"

#include <gtest/gtest.h>

#include "app/code_page.h"
#include "ui/layout.h"

namespace sorelune {
namespace {

TEST(SaveFailureMessage, OneLinePerFileWithItsReasonThenTheBoxesThatCannotBeSaved) {
    const std::wstring head = kSaveFailedText;
    const std::wstring s = L"C:\\d\\settings.ini";
    const std::wstring c = L"C:\\d\\corvanta.ini";
    const std::wstring full = L"磁盘满。";
    const std::wstring path = LabelFor(SettingKey::CopyPath)->caption;
    const std::wstring count = LabelFor(SettingKey::DevCount)->caption;
    struct Case {
        std::vector<FailedFile> files;
        std::vector<std::wstring> labels;
        std::wstring expected;
    } cases[] = {
        {{{c, L""}}, {}, head + L"\r\n" + c},
        {{{s, full}, {c, full}}, {}, head + L"\r\n" + s + L"\uFF1A" + full + L"\r\n" + c + L"\uFF1A" + full},
        {{{c, kUnreadAtLoadText}}, {}, head + L"\r\n" + c + L"\uFF1A" + kUnreadAtLoadText},
        {{}, {path}, head + L"\r\n" + path + kUnsavableText},
        {{{s, kUnreadAtLoadText}},
         {path, count},
         head + L"\r\n" + s + L"\uFF1A" + kUnreadAtLoadText + L"\r\n" + path + kUnsavableText + L"\r\n" + count +
             kUnsavableText},
    };
    for (const Case& t : cases) EXPECT_EQ(SaveFailureMessage(t.files, t.labels), t.expected);

    // On code page 936 the operator reads these GBK bytes, as before the
    // window became Unicode: 采集系统设置保存失败，设置未生效！ and 存储路径：含有无法保存的字符
    EXPECT_EQ(head, Widen("\xB2\xC9\xBC\xAF\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3\xB1\xA3\xB4\xE6\xCA\xA7"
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
