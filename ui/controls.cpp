// One funnel for every control of the window.
#include "ui/controls.h"

namespace sorelune {
namespace {

struct KindStyle {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

KindStyle StyleOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit:
            return {L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::CheckBox:
            return {L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER, 0};
        case ControlKind::Button:
            return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0};
        case ControlKind::Label:
        default:
            // SS_CENTERIMAGE centres a single line of text vertically.
            return {L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0};
    }
}

// The one place a row's pixels become a control's: the table's 96-DPI box, scaled.
PixelBox BoxAt(const ControlRow& row, int dpi) { return ScaledBox({row.left, row.top, row.width, row.height}, dpi); }

WPARAM FontOf(ControlScale scale) {
    return reinterpret_cast<WPARAM>(scale.font ? static_cast<HGDIOBJ>(scale.font) : GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

HWND CreateControl(HWND parent, const ControlRow& row, ControlScale scale) {
    const KindStyle kind = StyleOf(row.kind);
    const PixelBox box = BoxAt(row, scale.dpi);
    HWND control = CreateWindowExW(kind.exStyle, kind.className, row.caption, WS_CHILD | kind.style, box.left, box.top,
                                   box.width, box.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)),
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (!control) return nullptr;
    SendMessageW(control, WM_SETFONT, FontOf(scale), FALSE);
    if (row.kind == ControlKind::Edit) {
        // Lift the default limit: a long stored path must stay editable.
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    }
    return control;
}

void PlaceControl(HWND parent, const ControlRow& row, ControlScale scale) {
    HWND control = GetDlgItem(parent, row.id);
    const PixelBox box = BoxAt(row, scale.dpi);
    SetWindowPos(control, nullptr, box.left, box.top, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Redrawn with the whole window once every control has its new place.
    SendMessageW(control, WM_SETFONT, FontOf(scale), FALSE);
}

std::wstring ControlUnicodeText(HWND parent, int id) {
    HWND control = GetDlgItem(parent, id);
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

void SetControlText(HWND parent, int id, const std::string& text) {
    // The A call converts it the way the system converts every ANSI program's text.
    SetDlgItemTextA(parent, id, text.c_str());
}

bool IsChecked(HWND parent, int id) { return IsDlgButtonChecked(parent, id) == BST_CHECKED; }

void SetChecked(HWND parent, int id, bool on) { CheckDlgButton(parent, id, on ? BST_CHECKED : BST_UNCHECKED); }

}  // namespace sorelune
