// The control table.
#include "ui/layout.h"

#include "ui/control_ids.h"

namespace sorelune {

// The label colons are full-width (U+FF1A).
const ControlRow kControls[kControlCount] = {
    {ControlKind::Label, IDC_LABEL_COPY_PATH, "标签1", "存储路径：", 16, 16, 64, 24, SettingKey::None},
    {ControlKind::Edit, IDC_EDIT_COPY_PATH, "存储路径", "", 80, 16, 176, 24, SettingKey::CopyPath},
    {ControlKind::Label, IDC_LABEL_DEV_COUNT, "标签2", "采集口数：", 16, 48, 60, 24, SettingKey::None},
    {ControlKind::Edit, IDC_EDIT_DEV_COUNT, "采集口", "", 80, 48, 176, 24, SettingKey::DevCount},
    {ControlKind::Label, IDC_LABEL_RESERVE_SPACE, "标签3", "预警容量：", 16, 80, 64, 24, SettingKey::None},
    // Narrower than the other boxes to leave room for its unit.
    {ControlKind::Edit, IDC_EDIT_RESERVE_SPACE, "预警容量", "", 80, 80, 152, 24, SettingKey::ReserveSpace},
    {ControlKind::Label, IDC_LABEL_GB, "标签4", "GB", 240, 79, 24, 24, SettingKey::None},
    {ControlKind::Label, IDC_LABEL_COPY_PARALLS, "标签5", "并发数：", 28, 112, 40, 24, SettingKey::None},
    {ControlKind::Edit, IDC_EDIT_COPY_PARALLS, "并发数", "", 80, 112, 176, 24, SettingKey::CopyParalls},
    {ControlKind::Label, IDC_LABEL_AUTO_OVERLAY, "标签6", "自动覆盖：", 16, 144, 64, 24, SettingKey::None},
    {ControlKind::CheckBox, IDC_CHECK_AUTO_OVERLAY, "选择框1", "是否启用", 80, 144, 80, 24, SettingKey::AutoOverlay},
    {ControlKind::Label, IDC_LABEL_HUNT_PORT, "标签7", "兼容模式：", 16, 176, 64, 24, SettingKey::None},
    {ControlKind::CheckBox, IDC_CHECK_HUNT_PORT, "选择框2", "是否启用", 80, 176, 80, 24, SettingKey::HuntPortFlag},
    {ControlKind::Label, IDC_LABEL_DEV_LOG, "标签8", "采集日志：", 16, 208, 64, 24, SettingKey::None},
    {ControlKind::CheckBox, IDC_CHECK_DEV_LOG, "选择框3", "是否启用", 80, 208, 80, 24, SettingKey::DevLogFlag},
    {ControlKind::Button, IDC_BUTTON_CONFIRM, "按钮1", "确定", 80, 248, 112, 32, SettingKey::None},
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

}  // namespace sorelune
