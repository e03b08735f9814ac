// The failed-restart warning on the platform's message box.
#include <windows.h>

#include "base/system_message.h"
#include "ui/restart_warning.h"

namespace sorelune {

void WarnIfNotRestarted(const RestartOutcome& outcome) {
    if (!outcome.failed()) return;
    // Task-modal with no owner, like the success box before it: the
    // settings window, about to close, takes no input meanwhile. OK is its
    // one button, so what it returns tells nothing.
    (void)MessageBoxW(nullptr, RestartWarningText(outcome.failure, outcome.program, SystemMessage(outcome.error)).c_str(),
                      kRestartWarningCaption, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

}  // namespace sorelune
