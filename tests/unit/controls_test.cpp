// The control funnel, in this process: Unicode windows, font and edit-box limit.
#include "ui/controls.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

TEST(CreateControl, EveryKindIsUnicodeWithItsCaptionInTheDefaultGuiFontAndEditsHaveNoLimit) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const ControlRow& row : kControls) {
        HWND control = CreateControl(parent, row);
        ASSERT_NE(control, nullptr) << row.id;
        // Made wide, it holds its caption as written, whatever the code page.
        EXPECT_TRUE(IsWindowUnicode(control)) << row.id;
        EXPECT_EQ(ControlUnicodeText(parent, row.id), row.caption) << row.id;
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT))
            << row.id;
        EXPECT_FALSE(IsWindowVisible(control)) << "created hidden: " << row.id;
        if (row.kind == ControlKind::Edit) {
            EXPECT_GE(SendMessageW(control, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << row.id;
        }
    }
    DestroyWindow(parent);
}

}  // namespace
}  // namespace sorelune
