// Whether the end-to-end programs may touch the machine they run on.
//
// They overwrite settings.ini and corvanta.ini in the main program's real
// install folder and end every running process of its name. Under Wine
// that is a throwaway prefix; on Windows itself it is the real thing, so
// there they run only where SORELUNE_E2E_ON_THIS_MACHINE=1 says that the
// machine is a disposable one (a virtual machine made for the run).
#pragma once

#include <string>

namespace sorelune::e2e {

inline constexpr char kThisMachineVariable[] = "SORELUNE_E2E_ON_THIS_MACHINE";
// Set to 1, the check takes Wine for Windows itself: for the test of the check.
inline constexpr char kAsIfOnWindowsVariable[] = "SORELUNE_E2E_AS_IF_ON_WINDOWS";
// The exit code of a program that refused; natively CTest counts it as skipped.
inline constexpr int kRefusedExitCode = 77;

// The decision: under Wine always, on Windows only with the variable set to 1.
inline bool MayTouch(bool onWine, const std::string& thisMachine) { return onWine || thisMachine == "1"; }

// Under Wine, and not told to take it for Windows.
bool RunsOnWine();

// Decided once, the first time it is asked, for the life of the process.
bool MayTouchThisMachine();

// First thing in a program's main: 0 when it may go on; otherwise it says
// on stderr why it does not run (naming the variable) and returns
// kRefusedExitCode.
int RefuseUnlessMayTouch();

// Before the driver touches the install folder or a process: where it may
// not, ends this process as RefuseUnlessMayTouch would have (for a program
// that forgot the check in its main).
void ExitUnlessMayTouch();

}  // namespace sorelune::e2e
