// Plays a tool that is ended by force in the middle of its save (Task
// Manager's End task, a crash): runs the real save of new values for all
// seven keys into InstallDir and ends its own process with TerminateProcess
// at the point named. Exits 9 there; 0 or 1 (saved or not) if the point
// never came.
// "fill FILE" plays another program that fills the disk while the save
// runs instead: once the journal is written, FILE (made beforehand, in a
// folder that may take no new file) takes every byte the disk has left;
// the save goes on, and exits 0 or 1.
// Usage: cut_save.exe journal|first|piece|both | fill FILE
#include <windows.h>

#include <cstring>

#include "app/app_state.h"
#include "settings_store/settings_save.h"
#include "tests/e2e/this_machine.h"

namespace {

// Appends to `path` until the disk takes no more.
void FillDisk(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) ExitProcess(3);
    SetFilePointer(file, 0, nullptr, FILE_END);
    static char chunk[65536];
    for (DWORD size = sizeof(chunk); size > 0;) {
        DWORD written = 0;
        if (!WriteFile(file, chunk, size, &written, nullptr) || written == 0) size /= 2;
    }
    CloseHandle(file);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sorelune;
    if (const int refused = e2e::RefuseUnlessMayTouch()) return refused;
    const bool fill = argc == 3 && std::strcmp(argv[1], "fill") == 0;
    if (argc != 2 && !fill) return 2;
    const struct {
        const char* name;
        SavePoint point;
    } points[] = {
        {"journal", SavePoint::JournalWritten},  // on the disk, no original changed yet
        {"first", SavePoint::Put},               // the first file in place
        {"piece", SavePoint::PiecePut},          // in the middle of writing a file over in place
        {"both", SavePoint::BothPut},            // both in place, the journal not yet gone
        {"fill", SavePoint::JournalWritten},
    };
    const SavePoint* cut = nullptr;
    for (const auto& p : points) {
        if (std::strcmp(argv[1], p.name) == 0) cut = &p.point;
    }
    if (!cut) return 2;
    const char* values[kSettingCount] = {"D:\\cut\\new path", "70", "9", "16", "0", "0", "0"};
    SettingEdits edits;
    for (std::size_t i = 0; i < kSettingCount; ++i) edits[i] = {"", true, std::string(values[i])};
    bool filled = false;
    const SaveAnswer answer = SaveSettings(SettingsStore(kInstallDir), edits, {}, [&](SavePoint point, const char*) {
        if (point != *cut) return;
        if (!fill) TerminateProcess(GetCurrentProcess(), 9);
        if (!filled) FillDisk(argv[2]);
        filled = true;
    });
    return answer.saved() ? 0 : 1;
}
