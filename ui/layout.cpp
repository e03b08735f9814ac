// The control table.
#include "ui/layout.h"

namespace sorelune {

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
