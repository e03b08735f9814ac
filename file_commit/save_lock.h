// One save at a time among the windows of the tool in one logon session.
#pragma once

#include <windows.h>

#include "file_commit/file_system.h"

namespace sorelune {

// How long another window's save is waited for: longer than any save of
// files the main program keeps.
inline constexpr DWORD kSaveLockPatienceMs = 10000;

// Waits, up to `patienceMs`, for a save of another window to end, and holds
// the save lock until it goes. A save that waited starts from what the earlier
// one wrote, so both operators' changes are kept.
class SaveLock {
public:
    explicit SaveLock(DWORD patienceMs);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // False when another window's save went on past the wait.
    bool taken() const { return taken_; }

private:
    FileHandle mutex_;
    bool owned_ = false;
    bool taken_ = false;
};

}  // namespace sorelune
