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

PixelBox PlaceOf(HWND control, HWND parent) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST(CreateControl, PutsEachControlAtItsRowScaledToTheDpiInTheFontGivenAndPlaceControlMovesIt) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 700, 700, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HFONT font = CreateFontW(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    ASSERT_NE(font, nullptr);
    const HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    for (int dpi : {120, 144, 192}) {
        for (const ControlRow& row : kControls) {
            SCOPED_TRACE(testing::Message() << row.id << " at " << dpi);
            const PixelBox table = {row.left, row.top, row.width, row.height};
            HWND control = CreateControl(parent, row, {dpi, font});
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(PlaceOf(control, parent), ScaledBox(table, dpi));
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), font);
            // Back to 96 DPI, as on a move to a monitor at 100 %.
            PlaceControl(parent, row, {});
            EXPECT_EQ(PlaceOf(control, parent), table);
            EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), stock);
            DestroyWindow(control);
        }
    }
    DestroyWindow(parent);
    DeleteObject(font);
}

}  // namespace
}  // namespace sorelune
