// The real exe on a Western European system, code page 1252: the window and
// its boxes read as the Chinese they are, read as Unicode; the values stay
// in the system's code page, byte for byte, and a letter it cannot hold is
// refused in a box that says so. Runs in a prefix of its own
// (in_code_page_1252.sh).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/confirm_fixture.h"
#include "tests/e2e/expected_window.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

class CodePage1252Test : public ConfirmFixture {
protected:
    CodePage1252Test() : ConfirmFixture(1252) {}

    // Types over the whole storage path, which has the focus at the start.
    void TypeCopyPath(const std::wstring& text) {
        PressKey(VK_END);
        PressKey(VK_HOME, /*shift=*/true);
        TypeText(text);
        ASSERT_TRUE(WaitUntil([&] { return WideTextOf(Control(IDC_EDIT_COPY_PATH)) == text; }, 3000))
            << testing::PrintToString(WideTextOf(Control(IDC_EDIT_COPY_PATH)));
    }
};

TEST_F(CodePage1252Test, TheWindowReadsAsItsChineseTexts) {
    HWND window = Start();
    EXPECT_EQ(WideTextOf(window), L"Sorelune");
    for (const ExpectedControl& c : kExpectedControls) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(window, c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(IsWindowUnicode(control));
        EXPECT_EQ(WideTextOf(control), c.text);
        EXPECT_EQ(BoxOf(control), c.box);
    }
}

TEST_F(CodePage1252Test, ValuesAreSavedInTheCodePageAndTheSuccessBoxReadsAsChinese) {
    const struct {
        const char* name;
        const char* stored;    // CopyPath in settings.ini, code page 1252 bytes
        const wchar_t* shown;  // what the box shows
        const wchar_t* typed;  // typed over it, if anything
        const char* saved;     // CopyPath after the confirm, bytes
    } cases[] = {
        {"a stored value comes back byte for byte", "D:\\Z\xFCrich\\Messdaten", L"D:\\Z\u00FCrich\\Messdaten", nullptr,
         "D:\\Z\xFCrich\\Messdaten"},
        {"a typed path is saved in code page 1252", "D:\\alt", L"D:\\alt", L"E:\\\u00C9t\u00E9\\Pr\u00FCfung",
         "E:\\\xC9t\xE9\\Pr\xFC" "fung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInstallDir();
        WriteInstallFile("settings.ini", std::string("[settings]\r\nCopyPath=") + c.stored + "\r\nReserveSpace=50\r\n");
        Start();
        EXPECT_EQ(WideTextOf(Control(IDC_EDIT_COPY_PATH)), c.shown);
        if (c.typed) TypeCopyPath(c.typed);

        HWND box = Confirm();
        ExpectWideBox(box, L"信息：", L"采集系统设置成功，软件重启后生效！", false);
        DismissMessageBox(box);
        // No main program is installed here; the warning reads as Chinese too.
        DismissNotStartedWarning();
        ExpectExitZero();
        EXPECT_TRUE(HasLine("settings.ini", std::string("CopyPath=") + c.saved)) << ReadInstallFile("settings.ini");
        EXPECT_EQ(ValueIn("settings.ini", "ReserveSpace"), "50");
        tool_.reset();
    }
}

TEST_F(CodePage1252Test, ChineseTypedIntoAPathIsRefusedInAReadableBox) {
    WriteInstallFile("settings.ini", "[settings]\r\nCopyPath=D:\\Z\xFCrich\r\n");
    const auto before = InstallDirContent();
    Start();
    TypeCopyPath(L"D:\\\u91C7\u96C6");  // 采集: not in code page 1252

    HWND box = Confirm();
    ExpectWideBox(box, L"错误：", L"采集系统设置保存失败，设置未生效！\r\n存储路径：含有无法保存的字符", true);
    DismissMessageBox(box);
    ExpectStillOpen();
    EXPECT_EQ(WideTextOf(Control(IDC_EDIT_COPY_PATH)), L"D:\\\u91C7\u96C6");
    EXPECT_EQ(InstallDirContent(), before);
}

}  // namespace
}  // namespace sorelune::e2e
