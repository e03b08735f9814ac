// The timed runs, on the tests' driver and stand-in.
#include "bench/runs.h"

#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "base/code_page.h"
#include "base/unique_handle.h"
#include "process/main_program.h"
#include "file_commit/file_bytes.h"
#include "file_commit/held_read.h"
#include "file_commit/journal.h"
#include "file_commit/profile_value.h"
#include "file_commit/recovery.h"
#include "file_commit/run_folder.h"
#include "file_commit/save_lock.h"
#include "settings_store/setting_keys.h"
#include "settings_store/settings_load.h"
#include "settings_store/settings_save.h"
#include "settings_store/settings_store.h"
#include "tests/e2e/driver.h"
#include "tests/support/files.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"
#include "ui/layout.h"

namespace sorelune::bench {

using e2e::InstallPath;
using e2e::Tool;

namespace {

// ---- clocks

double NowMs() {
    static const double perMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / perMs;
}

unsigned long long Ticks(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The clock the stand-in stamps its record with, and processes their start
// and end with: 100 ns units since 1601.
unsigned long long SystemNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
}

double MsBetween(unsigned long long from, unsigned long long to) {
    return (static_cast<double>(to) - static_cast<double>(from)) / 10000.0;
}

// ---- the stored values

struct StoredValue {
    SettingKey key;
    const char* value;
};

const StoredValue kStored[] = {
    {SettingKey::CopyPath, "D:\\\xB2\xC9\xBC\xAF\xCA\xFD\xBE\xDD\\2026"},  // D:\采集数据\2026 in GBK
    {SettingKey::ReserveSpace, "50"},
    {SettingKey::CopyParalls, "4"},
    {SettingKey::DevLogFlag, "1"},
    {SettingKey::DevCount, "8"},
    {SettingKey::AutoOverlay, "1"},
    {SettingKey::HuntPortFlag, "0"},
};

// About 1 MiB per file for the growth figure.

// One INI file with its keys of kStored in [settings], after `padding`
// bytes of sections that belong to the main program and not to the tool.
std::string IniFile(const char* file, std::size_t padding) {
    std::string text;
    for (int section = 0; text.size() < padding; ++section) {
        const std::string n = std::to_string(section);
        text += "[channel" + n + "]\r\n";
        for (int key = 0; key < 8; ++key) {
            text += "Param" + std::to_string(key) + "=value " + std::to_string(key) + " of channel " + n + "\r\n";
        }
    }
    text += "[settings]\r\n";
    for (const StoredValue& stored : kStored) {
        const SettingInfo& setting = SettingOf(stored.key);
        if (std::strcmp(setting.file, file) == 0) text += std::string(setting.key) + "=" + stored.value + "\r\n";
    }
    return text;
}


bool ShowsStoredValues(const Tool& tool) {
    for (const StoredValue& stored : kStored) {
        HWND control = tool.Control(ControlFor(stored.key)->id);
        const bool shown = SettingOf(stored.key).isFlag ? e2e::IsCheckedBox(control) == FlagIsOn(stored.value)
                                                        : e2e::TextOf(control) == stored.value;
        if (!shown) return false;
    }
    return true;
}

// The value a timed save writes in place of the stored one, as an operator
// would change one box.
constexpr SettingKey kChangedKey = SettingKey::DevCount;
constexpr char kChangedValue[] = "9";

// Both files as stored, each with a second name where `secondNames`.
bool PrepareFiles(std::size_t padding, bool secondNames) {
    WriteStoredFiles(padding);
    for (const char* file : kIniFiles) {
        const std::string second = InstallPath(file) + ".second-name";
        DeleteFileA(second.c_str());
        if (secondNames && !CreateHardLinkA(second.c_str(), InstallPath(file).c_str(), nullptr)) return false;
    }
    return true;
}

// The value a timed save writes for each key, in the order of kSettings.
std::string ValueWritten(std::size_t index) {
    if (kSettings[index].id == kChangedKey) return kChangedValue;
    for (const StoredValue& stored : kStored) {
        if (stored.key == kSettings[index].id) return stored.value;
    }
    return std::string();
}

bool HoldsTheChange() {
    const SettingInfo& changed = SettingOf(kChangedKey);
    return SettingsStore(InstallPath()).ReadSetting(changed.file, changed.key) == kChangedValue;
}

unsigned long long ProcessTime(HANDLE process, bool exit) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return Ticks(exit ? exited : created);
}

unsigned long long RecordTime(const e2e::StandInRecord& record, const char* key) {
    const auto found = record.find(key);
    return found == record.end() ? 0 : std::strtoull(found->second.c_str(), nullptr, 10);
}

}  // namespace

void WriteStoredFiles(std::size_t padding) {
    for (const char* file : {kSettingsIni, kCorvantaIni}) {
        const std::string bytes = IniFile(file, padding > 256 ? padding - 256 : 0);
        e2e::WriteInstallFile(file, bytes);
    }
}

StartRun TimeStart(const std::string& exe, bool withValues) {
    StartRun run;
    const double begin = NowMs();
    Tool tool("C:\\windows", exe);
    if (!tool.started()) return run;
    double shown = 0;
    const bool ready = e2e::WaitUntil(
        [&] {
            if (!tool.WaitForWindow(0)) return false;
            shown = NowMs();
            return !withValues || ShowsStoredValues(tool);
        },
        10000, 1);
    if (!ready) return run;
    // Idle: its first paint is done and counted in the peak.
    (void)WaitForInputIdle(tool.process(), 5000);
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    if (!GetProcessMemoryInfo(tool.process(), &memory, sizeof(memory))) return run;
    PostMessageA(tool.window(), WM_CLOSE, 0, 0);
    DWORD code = 1;
    if (!tool.WaitForExit(&code) || code != 0) return run;
    run.ok = true;
    run.ms = shown - begin;
    run.peakBytes = static_cast<double>(memory.PeakWorkingSetSize);
    return run;
}


RewrittenFiles::RewrittenFiles(const std::string& writerExe) {
    const char* files[] = {kSettingsIni, kCorvantaIni};
    for (int i = 0; i < 2; ++i) {
        const std::string log = logs_.path() + files[i] + ".log";
        // Bounded in time even if the benchmark dies; stopped long before.
        std::string commandLine =
            "\"" + writerExe + "\" \"" + InstallPath(files[i]) + "\" \"" + log + "\" 600 profile 1";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!CreateProcessA(writerExe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info)) {
            return;
        }
        UniqueHandle thread(info.hThread);
        writers_[i].reset(info.hProcess);
        if (!e2e::WaitUntil([&] { return std::atoi(ReadFileBytes(log).c_str()) > 0; })) return;
    }
    ok_ = true;
}

RewrittenFiles::~RewrittenFiles() {
    const char* files[] = {kSettingsIni, kCorvantaIni};
    for (int i = 0; i < 2; ++i) {
        if (!writers_[i]) continue;
        WriteFileBytes(logs_.path() + files[i] + ".log.stop", "");
        if (WaitForSingleObject(writers_[i].get(), 10000) != WAIT_OBJECT_0) TerminateProcess(writers_[i].get(), 1);
    }
}

double TimeOneRead() {
    const SettingsStore store(InstallPath());
    const double begin = NowMs();
    const std::string value = store.ReadSetting(kSettingsIni, SettingOf(kStored[0].key).key);
    const double ms = NowMs() - begin;
    return value == kStored[0].value ? ms : -1;
}

double TimeSave(std::size_t padding, bool inPlace) {
    if (!PrepareFiles(padding, inPlace)) return -1;
    const SettingsStore store(InstallPath());
    const StoredSettings stored = LoadStoredSettings(store);
    SettingEdits edits;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        edits[i].storedAtLoad = stored.values[i];
        edits[i].value = ValueWritten(i);
        edits[i].changedByOperator = *edits[i].value != stored.values[i];
    }
    const double begin = NowMs();
    const bool saved = SaveSettings(store, edits, stored.unreadFiles, stored.files).saved();
    const double ms = NowMs() - begin;
    return saved && HoldsTheChange() ? ms : -1;
}

namespace {

// One file of a least save: the original (held, for the promised save), its
// copy, and the bytes of both.
struct LeastFile {
    std::string name;
    std::wstring original, copy;
    FileHandle hold;
    std::string before, after;
};

// The least checked save, and with `promised` the same plus only what the
// tool promises beyond it, made with the tool's own pieces: the save lock, the
// look for cut-off saves, each original held from its read until the end
// (let go for its rename, held again and read back at once), each copy read
// back and passed through the reader, the journal of both files on the
// disk before an original changes, the space reserved before the first
// byte written in place, and a copy in the temporary folder made in the
// run's own folder, checked around each call of the profile functions.
// Not in it: what the tool's check compares, the choice of the save
// method, and the originals read again before the reservation.
double TimeLeast(std::size_t padding, bool inPlace, bool promised) {
    if (!PrepareFiles(padding, inPlace)) return -1;
    wchar_t temp[MAX_PATH + 1];
    const DWORD tempLength = GetTempPathW(MAX_PATH + 1, temp);
    if (tempLength == 0 || tempLength > MAX_PATH) return -1;
    const SettingsStore store(InstallPath());
    const FileSet set = store.Files();
    // Timed with what goes when it ends: the holds, the journal and the save lock.
    const auto save = [&] {
        DWORD why = 0;
        std::optional<SaveLock> lock;
        std::optional<Journal> journal;
        if (promised) {
            lock.emplace(kSaveLockPatienceMs);
            if (!lock->taken()) return false;
            RecoverAndTidy(set, temp);
            journal.emplace(Widen(set.folder), temp);
        }
        std::vector<LeastFile> files(set.files.size());
        for (std::size_t n = 0; n < files.size(); ++n) {
            LeastFile& f = files[n];
            f.name = set.files[n];
            f.original = Widen(set.PathOf(f.name));
            // Promised: a copy in the temporary folder lives in the run's own
            // folder, whose name is checked to lead there around every call
            // of the profile functions, as the tool's does.
            RunFolder* const run = promised && inPlace ? OwnRunFolder() : nullptr;
            if (promised && inPlace && !run) return false;
            const std::wstring copyFolder = run ? run->path() : std::wstring(temp);
            f.copy = inPlace ? copyFolder + Widen(f.name) + L".least.tmp" : f.original + L".least.tmp";
            if (promised) {
                f.hold = OpenShutToWriters(f.original, GENERIC_READ | GENERIC_WRITE, 1000, &why);
                if (!f.hold || !ReadAllFrom(f.hold.get(), &f.before, &why)) return false;
            } else if (!ReadAll(f.original, &f.before, &why)) {
                return false;
            }
            if (!WriteNewFile(f.copy, f.before, 0, &why)) return false;
            for (std::size_t i = 0; i < kSettingCount; ++i) {
                if (f.name != kSettings[i].file) continue;
                if (run && !run->StillOurs()) return false;
                if (!SettingsStore::WriteSettingAt(f.copy, kSettings[i].key, ValueWritten(i), &why)) return false;
            }
            {
                UniqueHandle flushed(CreateFileW(f.copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
                if (!flushed || !FlushFileBuffers(flushed.get())) return false;
            }
            if ((promised || inPlace) && !ReadAll(f.copy, &f.after, &why)) return false;
            if (promised && ReadProfileSection(f.copy, Widen(set.section).c_str(), f.after.size() + 16).empty()) return false;
            if (run && !run->StillOurs()) return false;
        }
        if (promised) {
            std::vector<JournalPart> parts;
            for (const LeastFile& f : files) {
                parts.push_back({&f.name, true, inPlace ? SaveMethod::InPlace : SaveMethod::Rename, &f.before, &f.after,
                                 FileStamp(), FileStamp()});
            }
            if (!journal->Write(std::wstring(), parts, &why)) return false;
            for (LeastFile& f : files) {
                const std::size_t extra = f.after.size() > f.before.size() ? f.after.size() - f.before.size() : 0;
                if (inPlace && extra > 0 &&
                    !(WriteAllAt(f.hold.get(), f.before.size(), f.after.data() + f.before.size(), extra, &why) &&
                      Flush(f.hold.get(), &why))) {
                    return false;
                }
            }
        }
        for (LeastFile& f : files) {
            if (!inPlace) {
                f.hold.reset();
                if (!MoveFileExW(f.copy.c_str(), f.original.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                    return false;
                }
                if (!promised) continue;
                f.hold = OpenShutToWriters(f.original, GENERIC_READ | GENERIC_WRITE, 1000, &why);
                std::string back;
                if (!f.hold || !ReadAllFrom(f.hold.get(), &back, &why) || back != f.after) return false;
                continue;
            }
            if (!promised) {
                f.hold.reset(CreateFileW(f.original.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
                if (!f.hold) return false;
            }
            if (!WriteWhole(f.hold.get(), f.after, &why)) return false;
            std::string back;
            if (promised && (!ReadAllFrom(f.hold.get(), &back, &why) || back != f.after)) return false;
            RemoveFile(f.copy);
        }
        return true;
    };
    const double begin = NowMs();
    if (!save()) return -1;
    const double ms = NowMs() - begin;
    return HoldsTheChange() ? ms : -1;
}

}  // namespace

double TimeLeastChecked(std::size_t padding, bool inPlace) { return TimeLeast(padding, inPlace, false); }

double TimeLeastPromised(std::size_t padding, bool inPlace) { return TimeLeast(padding, inPlace, true); }

CloseRun TimeConfirmToClose(e2e::StandIns& standIns, std::size_t padding, bool secondNames) {
    CloseRun run;
    standIns.EndAll();
    if (!PrepareFiles(padding, secondNames)) return run;
    const DWORD old = standIns.Start(InstallPath(kMainProgramExe));
    if (old == 0) return run;
    Tool tool;
    if (!tool.WaitForWindow()) return run;
    HWND button = tool.Control(IDC_BUTTON_CONFIRM);
    const double clicked = NowMs();
    PostMessageA(tool.window(), WM_COMMAND, MAKEWPARAM(IDC_BUTTON_CONFIRM, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    HWND box = nullptr;
    e2e::WaitUntil([&] { return (box = tool.WaitForMessageBox(0)) != nullptr; }, 120000, 1);
    run.save = NowMs() - clicked;
    if (!box || e2e::WideTextOf(box) != kSavedCaption) return run;

    // Posted, not clicked: the time of the input's way through the X server
    // belongs to neither the tool nor the platform's floor.
    const unsigned long long dismissed = SystemNow();
    const double begin = NowMs();
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    DWORD code = 1;
    if (!tool.WaitForExit(&code) || code != 0) return run;
    run.total = NowMs() - begin;

    const std::vector<e2e::StandInRecord> started = standIns.StartedElsewhere();
    if (started.size() != 1) return run;
    const DWORD pid = static_cast<DWORD>(RecordTime(started[0], "pid"));
    UniqueHandle fresh(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!fresh) return run;
    const unsigned long long stamps[] = {ProcessTime(standIns.Process(old), true), ProcessTime(fresh.get(), false),
                                         RecordTime(started[0], "started"), RecordTime(started[0], "loopEntered"),
                                         ProcessTime(tool.process(), true)};
    for (unsigned long long stamp : stamps) {
        if (stamp == 0) return run;
    }
    run.oldGone = MsBetween(dismissed, stamps[0]);
    run.newCreated = MsBetween(dismissed, stamps[1]);
    run.newStarted = MsBetween(dismissed, stamps[2]);
    run.newReady = MsBetween(dismissed, stamps[3]);
    run.toolGone = MsBetween(dismissed, stamps[4]);
    run.ok = true;
    return run;
}

}  // namespace sorelune::bench
