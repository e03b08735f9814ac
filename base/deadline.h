// A bound on waiting, right across the tick counter's wrap.
#pragma once

#include <windows.h>

namespace sorelune {

class Deadline {
public:
    explicit Deadline(DWORD patienceMs) : patience_(patienceMs) {}
    bool Passed() const { return GetTickCount() - start_ >= patience_; }
    DWORD Left() const { return Passed() ? 0 : patience_ - (GetTickCount() - start_); }
    // A wait of `ms` that the bound is not to count.
    void Extend(DWORD ms) { patience_ += ms; }

private:
    DWORD start_ = GetTickCount();
    DWORD patience_;
};

}  // namespace sorelune
