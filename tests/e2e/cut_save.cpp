// Plays a tool that is ended by force in the middle of its save (Task
// Manager's End task, a crash): runs the real save of new values for all
// seven keys into InstallDir and ends its own process with TerminateProcess
// at the point named. Exits 9 there; 0 or 1 (saved or not) if the point
// never came.
// "fill FILE" plays another program that fills the disk while the save
// runs instead: once the journal is written, FILE (made beforehand, in a
// folder that may take no new file) takes every byte the disk has left;
// the save goes on, and exits 0 or 1.
// "stale" plays a main program whose profile writer read settings.ini
// before the save renamed its copy over it and writes what it read right
// after: at the rename, the bytes the file held before the save, with a
// line Tick=1 of its own, are written over it (emptied first, as that
// writer writes); once the file is in place, such a write is tried again
// and must fail. Exits 0 or 1 (saved or not), 4 where the first write
// could not be made, 5 where the second went through.
// "room" ends it just before settings.ini is put, once the room at the end
// of each file written in place is taken. "whole" lets the save finish
// (exits 0 or 1); "keep COPY" too, and at the point where both files are
// in place copies its journal to COPY and the path it had to COPY.from (6
// where there was none to copy). After the mode, "second" saves the second
// set of values (settings.ini's as the first, corvanta.ini's as the
// fixtures hold them before the first), and "in FOLDER" saves into FOLDER
// instead of InstallDir.
// Usage: cut_save.exe (journal|first|piece|room|both | whole | keep COPY) [second] [in FOLDER] | fill FILE | stale
#include <windows.h>

#include <cstring>
#include <string>

#include "ui/app_state.h"
#include "settings_store/settings_save.h"
#include "tests/e2e/this_machine.h"
#include "tests/support/per_setting.h"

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

// Writes `bytes` over the file at `path`, emptied first; false where it cannot be opened for writing.
bool WriteEmptied(const char* path, const std::string& bytes) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return true;
}

std::string ReadWhole(const char* path) {
    std::string bytes;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

// Copies this process's journal, beside the files in `folder` or in the
// temporary folder, to `copy`, and the path it had to `copy`.from.
bool KeepJournal(const std::string& folder, const std::string& copy) {
    char temp[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, temp)) return false;
    const std::string name = "sorelune-" + std::to_string(GetCurrentProcessId()) + ".journal";
    for (const std::string& path : {folder + name, std::string(temp) + name}) {
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        const std::string bytes = ReadWhole(path.c_str());
        return !bytes.empty() && WriteEmptied(copy.c_str(), bytes) && WriteEmptied((copy + ".from").c_str(), path);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sorelune;
    if (const int refused = e2e::RefuseUnlessMayTouch()) return refused;
    if (argc < 2) return 2;
    const bool fill = argc == 3 && std::strcmp(argv[1], "fill") == 0;
    const bool stale = std::strcmp(argv[1], "stale") == 0;
    const bool whole = std::strcmp(argv[1], "whole") == 0;
    const bool keep = std::strcmp(argv[1], "keep") == 0;
    if (keep && argc < 3) return 2;
    bool second = false;
    std::string folder = kInstallDir;
    for (int i = keep ? 3 : 2; !fill && i < argc; ++i) {
        if (std::strcmp(argv[i], "second") == 0) {
            second = true;
        } else if (std::strcmp(argv[i], "in") == 0 && i + 1 < argc) {
            folder = argv[++i];
            if (folder.empty()) return 2;
            if (folder.back() != '\\') folder += '\\';
        } else {
            return 2;
        }
    }
    const struct {
        const char* name;
        SavePoint point;
    } points[] = {
        {"journal", SavePoint::JournalWritten},  // on the disk, no original changed yet
        {"first", SavePoint::Put},               // the first file in place
        {"piece", SavePoint::PiecePut},          // in the middle of writing a file over in place
        {"room", SavePoint::BeforePutting},      // the room taken, settings.ini about to be put
        {"both", SavePoint::BothPut},            // both in place, the journal not yet gone
        {"whole", SavePoint::BothPut},
        {"keep", SavePoint::BothPut},
        {"fill", SavePoint::JournalWritten},
        {"stale", SavePoint::JournalWritten},
    };
    const SavePoint* cut = nullptr;
    for (const auto& p : points) {
        if (std::strcmp(argv[1], p.name) == 0) cut = &p.point;
    }
    if (!cut) return 2;
    // In the order of kSettings: CopyPath, ReserveSpace, CopyParalls, DevCount, AutoOverlay, HuntPortFlag, DevLogFlag.
    const auto first = PerSetting<const char*>({"D:\\cut\\new path", "70", "9", "16", "0", "0", "0"});
    const auto others = PerSetting<const char*>({"D:\\cut\\new path", "70", "9", "8", "1", "1", "0"});
    const auto& values = second ? others : first;
    SettingEdits edits;
    for (std::size_t i = 0; i < kSettingCount; ++i) edits[i] = {"", true, std::string(values[i])};
    bool filled = false;
    bool kept = false;
    const std::string settings = std::string(kInstallDir) + "settings.ini";
    std::string read;  // what the stale writer read, before the rename
    int staleCode = 0;
    const SaveAnswer answer = SaveSettings(SettingsStore(folder), edits, {}, {}, [&](SavePoint point, const char* file) {
        if (stale) {
            const bool isSettings = file && std::strcmp(file, "settings.ini") == 0;
            if (point == SavePoint::JournalWritten && read.empty()) {
                read = ReadWhole(settings.c_str());
                const std::size_t section = read.find("[settings]\r\n");
                if (section != std::string::npos) read.insert(section + 12, "Tick=1\r\n");
            }
            if (point == SavePoint::Renamed && isSettings && !WriteEmptied(settings.c_str(), read)) staleCode = 4;
            if (point == SavePoint::Put && isSettings && WriteEmptied(settings.c_str(), read) && staleCode == 0) {
                staleCode = 5;
            }
            return;
        }
        if (point != *cut || whole) return;
        if (keep) {
            kept = KeepJournal(folder, argv[2]);
            return;
        }
        if (!fill) TerminateProcess(GetCurrentProcess(), 9);
        if (!filled) FillDisk(argv[2]);
        filled = true;
    });
    if (staleCode != 0) return staleCode;
    if (keep && !kept) return 6;
    return answer.saved() ? 0 : 1;
}
