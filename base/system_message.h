// What the system says an error code means.
#pragma once

#include <windows.h>

#include <string>

namespace sorelune {

// The system's message for `error`, in its own language, as it gives it:
// inserts (%1) and the closing line end left in. Empty when it has none.
std::wstring SystemMessage(DWORD error);

}  // namespace sorelune
