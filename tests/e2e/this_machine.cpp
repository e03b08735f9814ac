// The end-to-end programs' check of the machine, on the platform's calls.
#include "tests/e2e/this_machine.h"

#include <windows.h>

#include <cstdio>

#include "base/ansi_text.h"
#include "ui/app_state.h"
#include "process/main_program.h"
#include "tests/support/environment.h"

namespace sorelune::e2e {

// Wine's ntdll exports its version; Windows' does not.
bool RunsOnWine() {
    // Comes before the probe so that it wins even where ntdll has the export. Only the exact value
    // "1" counts.
    if (EnvironmentValue(kAsIfOnWindowsVariable) == "1") return false;
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

namespace {

void SayWhyNot() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    // Steps past the folder, so the message shows the bare program name.
    const char* name = path + FolderPartLength(path);
    std::fprintf(stderr,
                 "%s: not run. On Windows itself this program would overwrite settings.ini and corvanta.ini\n"
                 "in %s and end every running %s. It runs only on a disposable\n"
                 "machine (a virtual machine made for the purpose) with %s=1 set in its\n"
                 "environment. Under Wine it needs nothing.\n",
                 name, kInstallDir, kMainProgramExe, kThisMachineVariable);
    std::fflush(stderr);
}

}  // namespace

bool MayTouchThisMachine() {
    // A static local is initialised on the first call only, so both variables must be set before
    // then; later changes to them have no effect.
    static const bool may = MayTouch(RunsOnWine(), EnvironmentValue(kThisMachineVariable));
    return may;
}

int RefuseUnlessMayTouch() {
    if (MayTouchThisMachine()) return 0;
    SayWhyNot();
    return kRefusedExitCode;
}

void ExitUnlessMayTouch() {
    if (MayTouchThisMachine()) return;
    // ExitProcess does not flush the C library's buffers, so test output still held there would be
    // lost without this.
    std::fflush(stdout);
    SayWhyNot();
    // Does not return, so callers such as EndAll never reach their next line on a refused machine.
    ExitProcess(kRefusedExitCode);
}

}  // namespace sorelune::e2e
