// The control table.
#include "ui/layout.h"

#include "ui/control_ids.h"

namespace sorelune {

// The label colons are full-width (U+FF1A).
const ControlRow kControls[kControlCount] = {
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

const ControlRow* ControlFor(SettingKey key) {
    for (const ControlRow& row : kControls) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

const ControlRow* LabelFor(SettingKey key) {
    // Each label comes just before the control it names.
    const ControlRow* control = ControlFor(key);
    return control && control != kControls && control[-1].kind == ControlKind::Label ? control - 1 : nullptr;
}

PixelBox CentredWindowBox(int screenWidth, int screenHeight, int dpi) {
    const int width = ScaledToDpi(kWindowWidth, dpi);
    const int height = ScaledToDpi(kWindowHeight, dpi);
    // A window taller or wider than the screen keeps its title bar on it, where it can be moved.
    const int left = CentredOrigin(screenWidth, width), top = CentredOrigin(screenHeight, height);
    return {left > 0 ? left : 0, top > 0 ? top : 0, width, height};
}

const ControlRow* RowOf(int id) {
    for (const ControlRow& row : kControls) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

std::wstring SpokenNameOf(const ControlRow& row) {
    if (row.kind != ControlKind::CheckBox) return std::wstring();
    const ControlRow* label = LabelFor(row.key);
    return label ? std::wstring(label->caption) + row.caption : std::wstring(row.caption);
}

}  // namespace sorelune
