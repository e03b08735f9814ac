// Plays a tool that is ended by force in the middle of its save (Task
// Manager's End task, a crash): runs the real save of new values for all
// seven keys into InstallDir and ends its own process with TerminateProcess
// at the point named. Exits 9 there; 0 or 1 (saved or not) if the point
// never came.
// Usage: cut_save.exe journal|first|piece|both
#include <windows.h>

#include <cstring>

#include "app/app_state.h"
#include "settings_store/settings_save.h"
#include "tests/e2e/this_machine.h"

int main(int argc, char** argv) {
    using namespace sorelune;
    if (const int refused = e2e::RefuseUnlessMayTouch()) return refused;
    if (argc != 2) return 2;
    const struct {
        const char* name;
        SavePoint point;
    } points[] = {
        {"journal", SavePoint::JournalWritten},  // on the disk, no original changed yet
        {"first", SavePoint::Put},               // the first file in place
        {"piece", SavePoint::PiecePut},          // in the middle of writing a file over in place
        {"both", SavePoint::BothPut},            // both in place, the journal not yet gone
    };
    const SavePoint* cut = nullptr;
    for (const auto& p : points) {
        if (std::strcmp(argv[1], p.name) == 0) cut = &p.point;
    }
    if (!cut) return 2;
    const char* values[kSettingCount] = {"D:\\cut\\new path", "70", "9", "16", "0", "0", "0"};
    SettingEdits edits;
    for (std::size_t i = 0; i < kSettingCount; ++i) edits[i] = {"", true, std::string(values[i])};
    const SaveAnswer answer = SaveSettings(SettingsStore(kInstallDir), edits, {}, [&](SavePoint point, const char*) {
        if (point == *cut) TerminateProcess(GetCurrentProcess(), 9);
    });
    return answer.saved() ? 0 : 1;
}
