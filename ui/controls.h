// Creating the controls from the table and reading or setting their contents.
#pragma once

#include <windows.h>

#include <string>

#include "ui/dpi_scale.h"
#include "ui/layout.h"

namespace sorelune {

// Where a control goes and in what font: the window's DPI and the font made
// for it (null: the default GUI font).
struct ControlScale {
    int dpi = kBaseDpi;
    HFONT font = nullptr;
};

// Creates one control, hidden, at its row's place scaled to the DPI, in the font.
HWND CreateControl(HWND parent, const ControlRow& row, ControlScale scale = {});
// Puts an existing control at its row's place for another DPI, in that DPI's font.
void PlaceControl(HWND parent, const ControlRow& row, ControlScale scale);

// What a control holds, as Unicode: a character the code page cannot hold stays itself.
std::wstring ControlUnicodeText(HWND parent, int id);
// Shows a value read from an INI file: text in the system's ANSI code page.
void SetControlText(HWND parent, int id, const std::string& text);
bool IsChecked(HWND parent, int id);
void SetChecked(HWND parent, int id, bool on);

}  // namespace sorelune
