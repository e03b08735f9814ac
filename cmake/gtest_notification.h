// GoogleTest's Notification, for a standard library without std::mutex
// (MinGW's win32 thread model before GCC 13): one manual-reset event.
// GoogleTest uses it only to start the threads of its own thread tests.
#pragma once

#include <windows.h>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    // Blocks until notified, as GoogleTest's own does.
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing
