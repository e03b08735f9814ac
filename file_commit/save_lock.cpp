// The save lock, a named mutex of the logon session's.
#include "file_commit/save_lock.h"

namespace sorelune {

namespace {
// Local\: one logon session's windows, not another user's on the same machine.
constexpr wchar_t kTurnName[] = L"Local\\Sorelune.SettingsSave";
}  // namespace

SaveLock::SaveLock(DWORD patienceMs) : mutex_(Files().CreateMutexW(nullptr, FALSE, kTurnName)) {
    // No mutex to be had (the name taken by another kind of object): the
    // save goes on without the save lock; the holds on the files still keep other
    // writers out while it runs.
    if (!mutex_) {
        taken_ = true;
        return;
    }
    switch (Files().WaitForSingleObject(mutex_.get(), patienceMs)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:  // a tool ended in the middle of its save: the save lock is ours
            owned_ = taken_ = true;
            break;
        default:
            break;
    }
}

SaveLock::~SaveLock() {
    if (owned_) (void)Files().ReleaseMutex(mutex_.get());  // ours to release; the handle closes next
}

}  // namespace sorelune
