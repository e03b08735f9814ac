// The tool's one window: sixteen controls filled from the INI files.
#pragma once

#include <windows.h>

#include "ui/app_state.h"
#include "ui/gdi_handles.h"
#include "ui/spoken_names.h"

namespace sorelune {

// Fixed dialog frame with a minimise box; no maximise box, not resizable.
inline constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

class SettingsWindow {
public:
    explicit SettingsWindow(AppState& state) : state_(state) {}
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // Creates the window hidden, loads the settings into it, then shows it
    // centred on the screen. False when the window could not be made.
    bool Create(HINSTANCE instance);

    // Null once the window is destroyed.
    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool OnCreate();
    void OnCommand(int id, int code);
    void OnActivate(WPARAM wParam);
    void OnSetFocus();
    void OnDpiChanged(int dpi, const RECT& suggested);
    void OnDestroy();
    void OnNcDestroy();

    // The font and icons for `dpi`, in place of those for the DPI before.
    void TakeFontAndIconsFor(int dpi);

    AppState& state_;
    HWND hwnd_ = nullptr;
    HWND lastFocus_ = nullptr;
    // What the controls are laid out and drawn for; the font is empty where
    // the stock GUI font serves.
    int dpi_ = 96;
    UniqueFont font_;
    UniqueIcon bigIcon_;
    UniqueIcon smallIcon_;
    // The class's icons, and the DPI they are for (0 where they could not be loaded).
    UniqueIcon classBigIcon_;
    UniqueIcon classSmallIcon_;
    int classIconsDpi_ = 0;
    SpokenNames spokenNames_;
};

}  // namespace sorelune
