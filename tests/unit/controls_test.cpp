// The control funnel, in this process: Unicode windows, font and edit-box limit.
#include "ui/controls.h"

#include <gtest/gtest.h>

#include <iterator>

#include "ui/control_ids.h"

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

// Each control's place in the client area at 96, 120, 144 and 192 DPI,
// worked out by hand: edges scaled and rounded, halves away from zero.
struct PlacedControl {
    int id;
    PixelBox at[4];
};
constexpr int kDpis[] = {96, 120, 144, 192};
constexpr PlacedControl kPlaces[] = {
    {IDC_LABEL_COPY_PATH, {{16, 16, 64, 24}, {20, 20, 80, 30}, {24, 24, 96, 36}, {32, 32, 128, 48}}},
    {IDC_EDIT_COPY_PATH, {{80, 16, 176, 24}, {100, 20, 220, 30}, {120, 24, 264, 36}, {160, 32, 352, 48}}},
    {IDC_LABEL_DEV_COUNT, {{16, 48, 60, 24}, {20, 60, 75, 30}, {24, 72, 90, 36}, {32, 96, 120, 48}}},
    {IDC_EDIT_DEV_COUNT, {{80, 48, 176, 24}, {100, 60, 220, 30}, {120, 72, 264, 36}, {160, 96, 352, 48}}},
    {IDC_LABEL_RESERVE_SPACE, {{16, 80, 64, 24}, {20, 100, 80, 30}, {24, 120, 96, 36}, {32, 160, 128, 48}}},
    {IDC_EDIT_RESERVE_SPACE, {{80, 80, 152, 24}, {100, 100, 190, 30}, {120, 120, 228, 36}, {160, 160, 304, 48}}},
    // 79 is 98.75 at 120 DPI and 118.5 at 144.
    {IDC_LABEL_GB, {{240, 79, 24, 24}, {300, 99, 30, 30}, {360, 119, 36, 36}, {480, 158, 48, 48}}},
    {IDC_LABEL_COPY_PARALLS, {{28, 112, 40, 24}, {35, 140, 50, 30}, {42, 168, 60, 36}, {56, 224, 80, 48}}},
    {IDC_EDIT_COPY_PARALLS, {{80, 112, 176, 24}, {100, 140, 220, 30}, {120, 168, 264, 36}, {160, 224, 352, 48}}},
    {IDC_LABEL_AUTO_OVERLAY, {{16, 144, 64, 24}, {20, 180, 80, 30}, {24, 216, 96, 36}, {32, 288, 128, 48}}},
    {IDC_CHECK_AUTO_OVERLAY, {{80, 144, 80, 24}, {100, 180, 100, 30}, {120, 216, 120, 36}, {160, 288, 160, 48}}},
    {IDC_LABEL_HUNT_PORT, {{16, 176, 64, 24}, {20, 220, 80, 30}, {24, 264, 96, 36}, {32, 352, 128, 48}}},
    {IDC_CHECK_HUNT_PORT, {{80, 176, 80, 24}, {100, 220, 100, 30}, {120, 264, 120, 36}, {160, 352, 160, 48}}},
    {IDC_LABEL_DEV_LOG, {{16, 208, 64, 24}, {20, 260, 80, 30}, {24, 312, 96, 36}, {32, 416, 128, 48}}},
    {IDC_CHECK_DEV_LOG, {{80, 208, 80, 24}, {100, 260, 100, 30}, {120, 312, 120, 36}, {160, 416, 160, 48}}},
    {IDC_BUTTON_CONFIRM, {{80, 248, 112, 32}, {100, 310, 140, 40}, {120, 372, 168, 48}, {160, 496, 224, 64}}},
};
static_assert(std::size(kPlaces) == kControlCount, "one place here for each row of kControls");

TEST(CreateControl, PutsEachControlAtItsPlaceForTheDpiInTheFontGivenAndPlaceControlMovesIt) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 700, 700, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HFONT font = CreateFontW(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    ASSERT_NE(font, nullptr);
    const HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    for (const PlacedControl& place : kPlaces) {
        const ControlRow* row = RowOf(place.id);
        ASSERT_NE(row, nullptr) << place.id;
        for (std::size_t d = 0; d < std::size(kDpis); ++d) {
            SCOPED_TRACE(testing::Message() << place.id << " at " << kDpis[d]);
            HWND control = CreateControl(parent, *row, {kDpis[d], font});
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(PlaceOf(control, parent), place.at[d]);
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), font);
            // Back to 96 DPI, as on a move to a monitor at 100 %.
            PlaceControl(parent, *row, {});
            EXPECT_EQ(PlaceOf(control, parent), place.at[0]);
            EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), stock);
            DestroyWindow(control);
        }
    }
    DestroyWindow(parent);
    DeleteObject(font);
}

}  // namespace
}  // namespace sorelune
