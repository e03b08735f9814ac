// The window's geometry and its sixteen controls, as data.
#pragma once

#include <cstddef>
#include <string>

#include "settings_store/setting_keys.h"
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

inline constexpr std::size_t kControlCount = 16;

// Top to bottom; creation order, and so the Tab order of the focusable ones.
extern const ControlRow kControls[kControlCount];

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
