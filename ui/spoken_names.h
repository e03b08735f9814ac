// The names a screen reader reads for the check boxes: each after its row.
#pragma once

#include <windows.h>

#include <memory>

namespace sorelune {

// Answers a screen reader's question for the check boxes' accessible
// objects with the platform's own, named after the row (SpokenNameOf).
// oleacc is loaded and COM started on the window's thread only when a
// screen reader first asks (loading them would add some 10 ms to every
// start); both are ended by the destructor, on that thread, after the
// window is gone.
class SpokenNames {
public:
    SpokenNames();
    ~SpokenNames();
    SpokenNames(const SpokenNames&) = delete;
    SpokenNames& operator=(const SpokenNames&) = delete;

    // False when the check box could not be subclassed; it then keeps its caption as its name.
    bool Attach(HWND checkBox);

private:
    struct Platform;

    static LRESULT CALLBACK CheckBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    LRESULT AnswerGetObject(HWND checkBox, WPARAM wParam);

    std::unique_ptr<Platform> platform_;  // once loaded
    bool tried_ = false;                  // a failed load is not tried again
};

}  // namespace sorelune
