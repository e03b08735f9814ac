// The failure message of a confirm that could not save.
#include "ui/confirm.h"

#include <gtest/gtest.h>

#include "ui/layout.h"

namespace sorelune {
namespace {

TEST(SaveFailureMessage, OneLinePerFileWithItsReasonThenTheBoxesThatCannotBeSaved) {
    const std::string head = kSaveFailedText;
    const std::string s = "C:\\d\\settings.ini";
    const std::string c = "C:\\d\\corvanta.ini";
    const std::string full = "\xB4\xC5\xC5\xCC\xC2\xFA\xA1\xA3";  // 磁盘满。
    const std::string path = LabelFor(SettingKey::CopyPath)->caption;
    struct Case {
        std::vector<FailedFile> files;
        std::vector<std::string> labels;
        std::string expected;
    } cases[] = {
        {{{c, ""}}, {}, head + "\r\n" + c},
        {{{s, full}, {c, full}}, {}, head + "\r\n" + s + "\xA3\xBA" + full + "\r\n" + c + "\xA3\xBA" + full},
        {{{c, kUnreadAtLoadText}}, {}, head + "\r\n" + c + "\xA3\xBA" + kUnreadAtLoadText},
        {{}, {path}, head + "\r\n" + path + kUnsavableText},
        {{{s, kUnreadAtLoadText}},
         {path, LabelFor(SettingKey::DevCount)->caption},
         head + "\r\n" + s + "\xA3\xBA" + kUnreadAtLoadText + "\r\n" + path + kUnsavableText + "\r\n" +
             LabelFor(SettingKey::DevCount)->caption + kUnsavableText},
    };
    for (const Case& t : cases) EXPECT_EQ(SaveFailureMessage(t.files, t.labels), t.expected);

    // The operator reads GBK: 采集系统设置保存失败，设置未生效！ and 存储路径：含有无法保存的字符
    EXPECT_EQ(head, "\xB2\xC9\xBC\xAF\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3\xB1\xA3\xB4\xE6\xCA\xA7"
                    "\xB0\xDC\xA3\xAC\xC9\xE8\xD6\xC3\xCE\xB4\xC9\xFA\xD0\xA7\xA3\xA1");
    EXPECT_EQ(path + kUnsavableText, "\xB4\xE6\xB4\xA2\xC2\xB7\xBE\xB6\xA3\xBA\xBA\xAC\xD3\xD0\xCE\xDE\xB7\xA8"
                                     "\xB1\xA3\xB4\xE6\xB5\xC4\xD7\xD6\xB7\xFB");
}

TEST(TrimmedReason, DropsTheLineEndsAndBlanksASystemMessageEndsWith) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"\xB4\xC5\xC5\xCC\xC2\xFA\xA1\xA3\r\n", "\xB4\xC5\xC5\xCC\xC2\xFA\xA1\xA3"},
        {"There is not enough space on the disk. \r\n", "There is not enough space on the disk."},
        {"Access is denied.", "Access is denied."},
        {" \r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimmedReason(c.text), c.expected);
}

}  // namespace
}  // namespace sorelune
