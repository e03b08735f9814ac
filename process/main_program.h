// Finding, ending and starting the main program, on the platform's process calls.
#pragma once

#include <windows.h>

#include <string>

#include "process/restart_outcome.h"

namespace sorelune {

// The main program's executable, in the installation directory.
inline constexpr char kMainProgramExe[] = "corvanta.exe";

// The id of the first process in a snapshot whose executable name equals
// `name` (ignoring the case of A to Z unless caseSensitive), or 0.
DWORD FindProcessIdByName(const char* name, bool caseSensitive);

// True when the process `pid` is running and runs an executable of the
// same name as this program's own (ignoring the case of A to Z).
bool RunsThisProgram(DWORD pid);

// Ends the process and waits, at most 2000 ms, for it to be gone. True
// when it is gone; otherwise `error`, if given, says why: the error of
// OpenProcess or TerminateProcess, or WAIT_TIMEOUT when it outlived the wait.
bool TerminateProcessById(DWORD pid, DWORD* error = nullptr);

// Ends the first running main program, pauses 100 ms and starts
// installDir + kMainProgramExe (installDir with its closing backslash),
// waiting at most 1000 ms for it to become ready for input. One that could
// not be ended is left running and no other is started beside it.
RestartOutcome RestartMainProgram(const std::string& installDir);

}  // namespace sorelune
