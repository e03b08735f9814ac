// What became of a restart of the main program.
#pragma once

#include <windows.h>

#include <string>

namespace sorelune {

enum class RestartFailure {
    None,
    NotEnded,    // the running instance could not be ended, or outlived the wait
    NotStarted,  // the new instance could not be started
};

struct RestartOutcome {
    RestartFailure failure = RestartFailure::None;
    // The program that failed: the running one's path (or its name where
    // the path cannot be had), or the executable that did not start.
    std::wstring program;
    DWORD error = 0;  // the system's error code

    bool failed() const { return failure != RestartFailure::None; }
};

}  // namespace sorelune
