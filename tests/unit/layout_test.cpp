// The control table at every DPI the tests cover, the window's place, and
// the names a screen reader reads.
#include "ui/layout.h"

#include <gtest/gtest.h>

#include "ui/control_ids.h"

namespace sorelune {
namespace {

bool Overlap(const PixelBox& a, const PixelBox& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

PixelBox BoxOf(const ControlRow& row) { return {row.left, row.top, row.width, row.height}; }

TEST(ControlTable, NoTwoControlsOverlapAtAnyDpi) {
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        for (const ControlRow& a : kControls) {
            for (const ControlRow& b : kControls) {
                if (&a >= &b) continue;
                EXPECT_FALSE(Overlap(ScaledBox(BoxOf(a), dpi), ScaledBox(BoxOf(b), dpi)))
                    << a.id << " " << b.id << " at " << dpi;
            }
        }
    }
}

struct WindowCase {
    int dpi;
    PixelBox box;
};

TEST(CentredWindowBox, IsTheOuterSizeScaledAndCentredOnTheScreen) {
    const WindowCase cases[] = {
        {96, {373, 224, 278, 319}},   // as it always was
        {120, {338, 184, 348, 399}},  // 347.5 x 398.75; (768 - 399) / 2 drops its half
        {144, {303, 144, 417, 479}},
        {192, {234, 65, 556, 638}},   // still on a 1024 x 768 screen
        {240, {164, 0, 695, 798}},    // taller than the screen: its title bar stays on it
    };
    for (const WindowCase& c : cases) {
        EXPECT_EQ(CentredWindowBox(1024, 768, c.dpi), c.box) << c.dpi;
    }
}

TEST(SpokenNameOf, NamesEachCheckBoxAfterItsRowAndLeavesTheOthersToThePlatform) {
    const struct {
        int id;
        const wchar_t* name;
    } cases[] = {
        {IDC_CHECK_AUTO_OVERLAY, L"自动覆盖：是否启用"},
        {IDC_CHECK_HUNT_PORT, L"兼容模式：是否启用"},
        {IDC_CHECK_DEV_LOG, L"采集日志：是否启用"},
        {IDC_EDIT_COPY_PATH, L""},
        {IDC_LABEL_AUTO_OVERLAY, L""},
        {IDC_BUTTON_CONFIRM, L""},
    };
    for (const auto& c : cases) {
        const ControlRow* row = RowOf(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(SpokenNameOf(*row), c.name) << c.id;
    }
    EXPECT_EQ(RowOf(1), nullptr);
}

}  // namespace
}  // namespace sorelune
