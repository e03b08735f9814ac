// The failed-restart warning on the platform's message box.
#include <windows.h>

#include "ui/restart_warning.h"

namespace sorelune {
namespace {

// The system's message for an error, its inserts left as they are.
std::wstring SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    return message;
}

}  // namespace

void WarnIfNotRestarted(const RestartOutcome& outcome) {
    if (!outcome.failed()) return;
    // Task-modal with no owner, like the success box before it: the
    // settings window, about to close, takes no input meanwhile. OK is its
    // one button, so what it returns tells nothing.
    (void)MessageBoxW(nullptr, RestartWarningText(outcome.failure, outcome.program, SystemMessage(outcome.error)).c_str(),
                      kRestartWarningCaption, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

}  // namespace sorelune
