// The window's geometry and its controls, as data.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>

#include "settings_store/setting_keys.h"
#include "ui/control_ids.h"
#include "ui/dpi_scale.h"

// A compiler that took the sources for another encoding would show other characters.
static_assert(sizeof(L"存") == 2 * sizeof(wchar_t) && L"存"[0] == 0x5B58,
              "sources must be read as UTF-8 (-finput-charset=UTF-8, /utf-8)");

namespace sorelune {

enum class ControlKind { Label, Edit, CheckBox, Button };

struct ControlRow {
    ControlKind kind;
    int id;
    const wchar_t* name;     // the control's own (Chinese) name
    const wchar_t* caption;  // empty for edit boxes
    int left, top, width, height;  // in the window's client area
    SettingKey key;       // the setting it shows and edits, if any
};

// Top to bottom; creation order, and so the Tab order of the focusable ones.
// The label colons are full-width (U+FF1A).
inline constexpr ControlRow kControls[] = {
    {ControlKind::Label, IDC_LABEL_COPY_PATH, L"标签1", L"存储路径：", 16, 16, 64, 24, SettingKey::None},
    {ControlKind::Edit, IDC_EDIT_COPY_PATH, L"存储路径", L"", 80, 16, 176, 24, SettingKey::CopyPath},
    {ControlKind::Label, IDC_LABEL_DEV_COUNT, L"标签2", L"采集口数：", 16, 48, 60, 24, SettingKey::None},
    {ControlKind::Edit, IDC_EDIT_DEV_COUNT, L"采集口", L"", 80, 48, 176, 24, SettingKey::DevCount},
    {ControlKind::Label, IDC_LABEL_RESERVE_SPACE, L"标签3", L"预警容量：", 16, 80, 64, 24, SettingKey::None},
    // Narrower than the other boxes to leave room for its unit.
    {ControlKind::Edit, IDC_EDIT_RESERVE_SPACE, L"预警容量", L"", 80, 80, 152, 24, SettingKey::ReserveSpace},
    {ControlKind::Label, IDC_LABEL_GB, L"标签4", L"GB", 240, 79, 24, 24, SettingKey::None},
    {ControlKind::Label, IDC_LABEL_COPY_PARALLS, L"标签5", L"并发数：", 28, 112, 40, 24, SettingKey::None},
    {ControlKind::Edit, IDC_EDIT_COPY_PARALLS, L"并发数", L"", 80, 112, 176, 24, SettingKey::CopyParalls},
    {ControlKind::Label, IDC_LABEL_AUTO_OVERLAY, L"标签6", L"自动覆盖：", 16, 144, 64, 24, SettingKey::None},
    {ControlKind::CheckBox, IDC_CHECK_AUTO_OVERLAY, L"选择框1", L"是否启用", 80, 144, 80, 24, SettingKey::AutoOverlay},
    {ControlKind::Label, IDC_LABEL_HUNT_PORT, L"标签7", L"兼容模式：", 16, 176, 64, 24, SettingKey::None},
    {ControlKind::CheckBox, IDC_CHECK_HUNT_PORT, L"选择框2", L"是否启用", 80, 176, 80, 24, SettingKey::HuntPortFlag},
    {ControlKind::Label, IDC_LABEL_DEV_LOG, L"标签8", L"采集日志：", 16, 208, 64, 24, SettingKey::None},
    {ControlKind::CheckBox, IDC_CHECK_DEV_LOG, L"选择框3", L"是否启用", 80, 208, 80, 24, SettingKey::DevLogFlag},
    {ControlKind::Button, IDC_BUTTON_CONFIRM, L"按钮1", L"确定", 80, 248, 112, 32, SettingKey::None},
};
inline constexpr std::size_t kControlCount = std::size(kControls);

// How many rows of kControls show and edit `key`.
constexpr std::size_t ControlRowsOf(SettingKey key) {
    std::size_t rows = 0;
    for (const ControlRow& row : kControls) rows += row.key == key ? 1 : 0;
    return rows;
}
// Whether each setting has one control of its kind (a check box for a
// flag, else an edit box) with its label just before it, and every control
// with a setting has one of kSettings.
constexpr bool EachSettingHasItsControl() {
    std::size_t keyed = 0;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const ControlRow& row = kControls[i];
        if (row.key == SettingKey::None) continue;
        ++keyed;
        if (SettingRowsOf(row.key) != 1 || ControlRowsOf(row.key) != 1) return false;
        bool isFlag = false;
        for (const SettingInfo& info : kSettings) isFlag = info.id == row.key ? info.isFlag : isFlag;
        if (row.kind != (isFlag ? ControlKind::CheckBox : ControlKind::Edit)) return false;
        if (i == 0 || kControls[i - 1].kind != ControlKind::Label) return false;
    }
    return keyed == kSettingCount;
}
static_assert(EachSettingHasItsControl(), "each key of kSettings needs one control row, with its label before it");
constexpr bool IdsAreDistinct() {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        for (std::size_t j = i + 1; j < kControlCount; ++j) {
            if (kControls[i].id == kControls[j].id) return false;
        }
    }
    return true;
}
static_assert(IdsAreDistinct(), "two rows of kControls share an id");

const ControlRow* ControlFor(SettingKey key);
// The label that names the control of `key` on its row.
const ControlRow* LabelFor(SettingKey key);
// The row with the control `id`, or null.
const ControlRow* RowOf(int id);

// What a screen reader is to call a check box: its row's label, then its own
// caption ("自动覆盖：是否启用"), since all three captions read the same.
// Empty for the other controls, whose names the platform gives (an edit box
// is named after the label before it, a button by its caption).
std::wstring SpokenNameOf(const ControlRow& row);

// Outer size of the window, frame and title bar included.
inline constexpr int kWindowWidth = 278;
inline constexpr int kWindowHeight = 319;

// Centred on the whole screen (not the work area), the fraction dropped.
inline int CentredOrigin(int screenSize, int windowSize) { return (screenSize - windowSize) / 2; }

// The window on a screen of that size at `dpi`: the outer size scaled (the
// frame and title bar scale on their own, so the client area is what that
// leaves), centred, but never above or left of the screen.
PixelBox CentredWindowBox(int screenWidth, int screenHeight, int dpi);

}  // namespace sorelune
