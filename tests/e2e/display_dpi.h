// The display's DPI for the programs a test starts, and a test process that
// measures in physical pixels.
#pragma once

#include <windows.h>

namespace sorelune::e2e {

// Sets the DPI that programs started from now on take for the screen
// (HKCU\Control Panel\Desktop LogPixels, read once by each process as it
// starts), and puts back what was there when it goes.
class DisplayDpi {
public:
    explicit DisplayDpi(DWORD dpi) {
        DWORD size = sizeof(old_);
        had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &old_, &size) == ERROR_SUCCESS;
        set_ = Write(dpi);
    }
    ~DisplayDpi() {
        if (had_) {
            (void)Write(old_);
        } else {
            (void)RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
        }
    }
    DisplayDpi(const DisplayDpi&) = delete;
    DisplayDpi& operator=(const DisplayDpi&) = delete;

    bool set() const { return set_; }

private:
    static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
    static constexpr const wchar_t* kValue = L"LogPixels";

    static bool Write(DWORD dpi) {
        return RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &dpi, sizeof(dpi)) == ERROR_SUCCESS;
    }

    bool had_ = false;
    bool set_ = false;
    DWORD old_ = 0;
};

// Makes this process DPI-aware, per monitor where the platform knows it, so
// that it sees every window in physical pixels, stretched or not. Before
// its first window.
inline bool MakeThisProcessDpiAware() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto setContext =
        reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (setContext && setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return true;
    return SetProcessDPIAware() != FALSE;
}

}  // namespace sorelune::e2e
