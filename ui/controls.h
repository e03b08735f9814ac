// Creating the controls from the table and reading or setting their contents.
#pragma once

#include <windows.h>

#include <string>

#include "ui/layout.h"

namespace sorelune {

// Creates one control, hidden, in the window's default GUI font.
HWND CreateControl(HWND parent, const ControlRow& row);

// What a control holds, as Unicode: a character the code page cannot hold stays itself.
std::wstring ControlUnicodeText(HWND parent, int id);
// Shows a value read from an INI file: text in the system's ANSI code page.
void SetControlText(HWND parent, int id, const std::string& text);
bool IsChecked(HWND parent, int id);
void SetChecked(HWND parent, int id, bool on);

}  // namespace sorelune
