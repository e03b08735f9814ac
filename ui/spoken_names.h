// The names a screen reader reads for the check boxes: each after its row.
#pragma once

#include <windows.h>

namespace sorelune {

// Answers a screen reader's question for the check boxes' accessible
// objects with the platform's own, named after the row (SpokenNameOf). COM
// is started on the window's thread only when a screen reader first asks,
// and ended by the destructor, on that thread, after the window is gone.
class SpokenNames {
public:
    SpokenNames() = default;
    ~SpokenNames();
    SpokenNames(const SpokenNames&) = delete;
    SpokenNames& operator=(const SpokenNames&) = delete;

    // False when the check box could not be subclassed; it then keeps its caption as its name.
    bool Attach(HWND checkBox);

private:
    static LRESULT CALLBACK CheckBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    LRESULT AnswerGetObject(HWND checkBox, WPARAM wParam);

    bool comStarted_ = false;  // by this object, to be ended by it
    bool comUsable_ = false;
};

}  // namespace sorelune
