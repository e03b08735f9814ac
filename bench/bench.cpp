// The benchmark: times what the operator waits for, start-up and confirm to
// close, with the real tool against an empty window of the same kind built
// the same way; measures memory and the exe; prints a table and writes JSON.
//
//   sorelune_bench [--runs N] [--warmup N] [--json PATH]
//
// Programs from SORELUNE_EXE, BASELINE_EXE, FLOOR_EXE and STANDIN_EXE
// (Windows paths); FLOOR_EXE is the baseline plus what the design requires.
// Exits 0 when every figure was measured: the budgets are reported, never
// enforced, since the machines it runs on are shared and noisy.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "process/main_program.h"
#include "settings_store/setting_keys.h"
#include "settings_store/settings_store.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/standin.h"
#include "tests/e2e/this_machine.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"
#include "ui/layout.h"

namespace sorelune::bench {
namespace {

using e2e::InstallPath;
using e2e::Tool;

// ---- clocks and figures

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

struct Summary {
    std::vector<double> samples;
    double median = 0, q1 = 0, q3 = 0, min = 0, max = 0;
};

double Quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

Summary Summarize(const std::vector<double>& samples) {
    Summary s;
    s.samples = samples;
    if (samples.empty()) return s;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    s.median = Quantile(sorted, 0.5);
    s.q1 = Quantile(sorted, 0.25);
    s.q3 = Quantile(sorted, 0.75);
    s.min = sorted.front();
    s.max = sorted.back();
    return s;
}

std::vector<double> Ratios(const std::vector<double>& top, const std::vector<double>& bottom) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < top.size() && i < bottom.size(); ++i) ratios.push_back(top[i] / bottom[i]);
    return ratios;
}

// ---- the stored values

struct StoredValue {
    SettingKey key;
    const char* value;
};

const StoredValue kStored[] = {
    {SettingKey::CopyPath, "D:\\采集数据\\2026"}, {SettingKey::ReserveSpace, "50"}, {SettingKey::CopyParalls, "4"},
    {SettingKey::DevLogFlag, "1"},                {SettingKey::DevCount, "8"},      {SettingKey::AutoOverlay, "1"},
    {SettingKey::HuntPortFlag, "0"},
};

// About 1 MiB per file for the growth figure.
constexpr std::size_t kPaddedSize = std::size_t{1} << 20;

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

void WriteStoredFiles(std::size_t padding) {
    for (const char* file : {kSettingsIni, kCorvantaIni}) {
        const std::string bytes = IniFile(file, padding > 256 ? padding - 256 : 0);
        e2e::WriteInstallFile(file, bytes);
    }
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

// ---- start-up

struct StartRun {
    bool ok = false;
    double ms = 0;
    double peakBytes = 0;
};

// From CreateProcess until the window is visible, and for the tool holds
// the stored values; then the peak working set once it is idle, and a close.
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

// One ReadSetting from a padded file in this process: what the platform's
// profile reader costs for each of the tool's seven reads.
double TimeOneRead() {
    const SettingsStore store(InstallPath());
    const double begin = NowMs();
    const std::string value = store.ReadSetting(kSettingsIni, SettingOf(kStored[0].key).key);
    const double ms = NowMs() - begin;
    return value == kStored[0].value ? ms : -1;
}

// ---- confirm to close

// Milliseconds after the success box was dismissed, from the system clock,
// except `total`, which the performance counter times.
struct CloseRun {
    bool ok = false;
    double total = 0;
    double oldGone = 0;     // the running main program has ended
    double newCreated = 0;  // the tool has created the new one
    double newStarted = 0;  // its WinMain runs
    double newReady = 0;    // it enters its message loop
    double toolGone = 0;
};

unsigned long long ProcessTime(HANDLE process, bool exit) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return Ticks(exit ? exited : created);
}

unsigned long long RecordTime(const e2e::StandInRecord& record, const char* key) {
    const auto found = record.find(key);
    return found == record.end() ? 0 : std::strtoull(found->second.c_str(), nullptr, 10);
}

CloseRun TimeConfirmToClose(e2e::StandIns& standIns) {
    CloseRun run;
    standIns.EndAll();
    WriteStoredFiles(0);
    const DWORD old = standIns.Start(InstallPath(kMainProgramExe));
    if (old == 0) return run;
    Tool tool;
    if (!tool.WaitForWindow()) return run;
    HWND button = tool.Control(IDC_BUTTON_CONFIRM);
    PostMessageA(tool.window(), WM_COMMAND, MAKEWPARAM(IDC_BUTTON_CONFIRM, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    HWND box = tool.WaitForMessageBox();
    if (!box || e2e::TextOf(box) != kSavedCaption) return run;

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

// ---- the exe itself

struct ExeFacts {
    bool ok = false;
    std::size_t bytes = 0;
    bool stripped = false;
    bool aslr = false, dep = false;
    std::vector<std::string> imports;
    std::vector<std::string> notSystem;  // imports with no file in the system folder
};

template <typename T>
const T* At(const std::string& image, std::size_t offset) {
    return offset + sizeof(T) <= image.size() ? reinterpret_cast<const T*>(image.data() + offset) : nullptr;
}

ExeFacts ReadExe(const std::string& path) {
    ExeFacts facts;
    const std::string image = ReadFileBytes(path);
    facts.bytes = image.size();
    const auto* dos = At<IMAGE_DOS_HEADER>(image, 0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return facts;
    const auto* nt = At<IMAGE_NT_HEADERS32>(image, static_cast<std::size_t>(dos->e_lfanew));
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        return facts;
    }
    const std::size_t sectionsAt = static_cast<std::size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                   nt->FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections;
    bool debugSections = false;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
        const auto* section = At<IMAGE_SECTION_HEADER>(image, sectionsAt + i * sizeof(IMAGE_SECTION_HEADER));
        if (!section) return facts;
        sections.push_back(*section);
        // A long name lives in the symbol string table, and debug data in .debug*.
        const char* name = reinterpret_cast<const char*>(section->Name);
        if (name[0] == '/' || std::strncmp(name, ".debug", 6) == 0) debugSections = true;
    }
    facts.stripped = nt->FileHeader.PointerToSymbolTable == 0 && nt->FileHeader.NumberOfSymbols == 0 && !debugSections;
    const WORD characteristics = nt->OptionalHeader.DllCharacteristics;
    facts.aslr = (characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) != 0;
    facts.dep = (characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) != 0;

    const auto offsetOf = [&](DWORD rva) -> std::size_t {
        for (const IMAGE_SECTION_HEADER& s : sections) {
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData) {
                return rva - s.VirtualAddress + s.PointerToRawData;
            }
        }
        return image.size();
    };
    char systemFolder[MAX_PATH] = {};
    GetSystemDirectoryA(systemFolder, sizeof(systemFolder));
    const DWORD importsAt = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (std::size_t at = offsetOf(importsAt);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* import = At<IMAGE_IMPORT_DESCRIPTOR>(image, at);
        if (!import) return facts;
        if (import->Name == 0) break;
        const std::size_t nameAt = offsetOf(import->Name);
        if (nameAt >= image.size()) return facts;
        const std::string name = image.c_str() + nameAt;
        facts.imports.push_back(name);
        if (!FileExists(std::string(systemFolder) + "\\" + name)) facts.notSystem.push_back(name);
    }
    facts.ok = !facts.imports.empty();
    return facts;
}

// ---- reporting

struct Options {
    int runs = 25;
    int warmup = 2;
    std::string json = "bench.json";
};

// One line of the table and one entry of the JSON.
struct Figure {
    const char* key;
    const char* label;
    Summary summary;
    int decimals;
};

struct Section {
    const char* key;
    const char* title;
    std::vector<Figure> figures;
};

struct Budget {
    std::string name;
    std::string measured;
    std::string limit;
    bool pass;
};

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

void PrintTable(const Options& options, const std::vector<Section>& sections, const ExeFacts& exe,
                const std::vector<Budget>& budgets, const std::vector<Budget>& floorFigures) {
    std::printf("Sorelune benchmark: %d runs after %d warm-up rounds; times in ms\n", options.runs, options.warmup);
    for (const Section& section : sections) {
        std::printf("\n%s\n  %-40s %9s %9s %9s %9s %9s\n", section.title, "", "median", "q1", "q3", "min", "max");
        for (const Figure& f : section.figures) {
            const Summary& s = f.summary;
            std::printf("  %-40s %9s %9s %9s %9s %9s\n", f.label, Fixed(s.median, f.decimals).c_str(),
                        Fixed(s.q1, f.decimals).c_str(), Fixed(s.q3, f.decimals).c_str(),
                        Fixed(s.min, f.decimals).c_str(), Fixed(s.max, f.decimals).c_str());
        }
    }
    std::string imports;
    for (const std::string& name : exe.imports) imports += " " + name;
    std::printf("\nsorelune.exe: %lu bytes (%.1f KiB), %s, ASLR %s, DEP %s\n  imports:%s\n",
                static_cast<unsigned long>(exe.bytes), static_cast<double>(exe.bytes) / 1024.0,
                exe.stripped ? "stripped" : "NOT stripped", exe.aslr ? "on" : "off", exe.dep ? "on" : "off",
                imports.c_str());
    std::printf("\nBudgets\n");
    for (const Budget& b : budgets) {
        std::printf("  %-46s %9s %8s  %s\n", b.name.c_str(), b.measured.c_str(), b.limit.c_str(), b.pass ? "pass" : "FAIL");
    }
    std::printf("Against the floor of the design (not budgeted)\n");
    for (const Budget& b : floorFigures) std::printf("  %-46s %9s\n", b.name.c_str(), b.measured.c_str());
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string JsonSummary(const Summary& s) {
    std::string samples;
    for (double v : s.samples) samples += (samples.empty() ? "" : ", ") + Fixed(v, 4);
    return "{\"median\": " + Fixed(s.median, 4) + ", \"q1\": " + Fixed(s.q1, 4) + ", \"q3\": " + Fixed(s.q3, 4) +
           ", \"min\": " + Fixed(s.min, 4) + ", \"max\": " + Fixed(s.max, 4) + ", \"samples\": [" + samples + "]}";
}

std::string JsonList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + JsonString(item);
    return "[" + out + "]";
}

std::string JsonBudgets(const std::vector<Budget>& budgets) {
    std::string out;
    for (const Budget& b : budgets) {
        out += std::string(out.empty() ? "" : ",") + "\n    {\"name\": " + JsonString(b.name) +
               ", \"measured\": " + JsonString(b.measured) + ", \"limit\": " + JsonString(b.limit) +
               ", \"pass\": " + (b.pass ? "true" : "false") + "}";
    }
    return "[" + out + "\n  ]";
}

std::string Json(const Options& options, const std::vector<Section>& sections, const ExeFacts& exe,
                 const std::vector<Budget>& budgets) {
    std::string json = "{\n  \"runs\": " + std::to_string(options.runs) + ",\n  \"warmup\": " +
                       std::to_string(options.warmup) + ",\n  \"padded_bytes_per_file\": " +
                       std::to_string(kPaddedSize) + ",\n  \"pause_ms\": 100,\n  \"times\": \"ms\"";
    for (const Section& section : sections) {
        json += ",\n  \"" + std::string(section.key) + "\": {";
        for (std::size_t i = 0; i < section.figures.size(); ++i) {
            json += std::string(i ? "," : "") + "\n    \"" + section.figures[i].key +
                    "\": " + JsonSummary(section.figures[i].summary);
        }
        json += "\n  }";
    }
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    json += ",\n  \"exe\": {\"bytes\": " + std::to_string(exe.bytes) + ", \"stripped\": " + flag(exe.stripped) +
            ", \"aslr\": " + flag(exe.aslr) + ", \"dep\": " + flag(exe.dep) + ", \"imports\": " +
            JsonList(exe.imports) + ", \"imports_not_system\": " + JsonList(exe.notSystem) + "}";
    return json + ",\n  \"budgets\": " + JsonBudgets(budgets) + "\n}\n";
}

// ---- the run

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--runs") {
            options.runs = std::atoi(argv[i + 1]);
        } else if (arg == "--warmup") {
            options.warmup = std::atoi(argv[i + 1]);
        } else if (arg == "--json") {
            options.json = argv[i + 1];
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.runs > 0 && options.warmup >= 0;
}

std::string Env(const char* name) { return EnvironmentValue(name); }

int Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    return 1;
}

enum Kind { kTool, kBaseline, kFloor, kPadded, kKinds };

struct Measured {
    std::vector<double> startMs[kKinds];
    std::vector<double> peakMiB[kKinds];
    std::vector<double> readMs;
    std::vector<CloseRun> closes;
    ExeFacts exe;
};

// Every run, the warm-up rounds first; false with `error` set when one failed.
bool Measure(const Options& options, const std::string (&exeOf)[kKinds], Measured& m, std::string& error) {
    e2e::ResetInstallDir();
    // Start-up: the tool on small files, the baseline, the floor and the tool
    // on padded files, alternating, the order turned round every other round.
    for (int round = -options.warmup; round < options.runs; ++round) {
        const bool forward = (round + options.warmup) % 2 == 0;
        for (int step = 0; step < kKinds; ++step) {
            const Kind kind = static_cast<Kind>(forward ? step : kKinds - 1 - step);
            const bool isTool = kind == kTool || kind == kPadded;
            if (isTool) WriteStoredFiles(kind == kPadded ? kPaddedSize : 0);
            const StartRun run = TimeStart(exeOf[kind], isTool);
            if (!run.ok) {
                error = "a start-up run of " + exeOf[kind] + " failed";
                return false;
            }
            if (round < 0) continue;
            m.startMs[kind].push_back(run.ms);
            m.peakMiB[kind].push_back(run.peakBytes / (1024.0 * 1024.0));
        }
    }

    WriteStoredFiles(kPaddedSize);
    for (int i = -options.warmup; i < options.runs; ++i) {
        const double ms = TimeOneRead();
        if (ms < 0) {
            error = "ReadSetting did not find the stored value in the padded file";
            return false;
        }
        if (i >= 0) m.readMs.push_back(ms);
    }

    {
        e2e::StandIns standIns;
        e2e::StandIns::Place(InstallPath(kMainProgramExe));
        for (int i = -options.warmup; i < options.runs; ++i) {
            const CloseRun run = TimeConfirmToClose(standIns);
            if (!run.ok) {
                error = "a confirm-to-close run failed";
                return false;
            }
            if (i >= 0) m.closes.push_back(run);
        }
    }
    e2e::ResetInstallDir();

    m.exe = ReadExe(exeOf[kTool]);
    if (!m.exe.ok) error = "cannot read the imports of " + exeOf[kTool];
    return m.exe.ok;
}

template <typename Part>
Summary Of(const std::vector<CloseRun>& closes, Part part) {
    std::vector<double> values;
    for (const CloseRun& c : closes) values.push_back(part(c));
    return Summarize(values);
}

int Run(const Options& options) {
    if (GetACP() != 936) return Fail("Wine must run with code page 936 (LANG=zh_CN.UTF-8)");
    const std::string exeOf[kKinds] = {Env("SORELUNE_EXE"), Env("BASELINE_EXE"), Env("FLOOR_EXE"), Env("SORELUNE_EXE")};
    if (exeOf[kTool].empty() || exeOf[kBaseline].empty() || exeOf[kFloor].empty() || Env("STANDIN_EXE").empty()) {
        return Fail("SORELUNE_EXE, BASELINE_EXE, FLOOR_EXE and STANDIN_EXE must name the programs");
    }
    Measured m;
    std::string error;
    if (!Measure(options, exeOf, m, error)) return Fail(error);

    const Summary startRatio = Summarize(Ratios(m.startMs[kTool], m.startMs[kBaseline]));
    const Summary floorRatio = Summarize(Ratios(m.startMs[kTool], m.startMs[kFloor]));
    const Summary growthRatio = Summarize(Ratios(m.startMs[kPadded], m.startMs[kTool]));
    std::vector<double> growthMs;
    for (std::size_t i = 0; i < m.startMs[kTool].size(); ++i) growthMs.push_back(m.startMs[kPadded][i] - m.startMs[kTool][i]);
    // The parts the design fixes: the pause, and the new main program's own
    // time from its creation until it is ready for input.
    const Summary overhead = Of(m.closes, [](const CloseRun& c) { return c.total - 100.0 - (c.newReady - c.newCreated); });
    const Summary toolPeak = Summarize(m.peakMiB[kTool]);
    const Summary baselinePeak = Summarize(m.peakMiB[kBaseline]);
    const Summary floorPeak = Summarize(m.peakMiB[kFloor]);

    const std::vector<Section> sections = {
        {"startup", "Start-up: CreateProcess until the window shows the stored values",
         {{"tool", "sorelune.exe, small files", Summarize(m.startMs[kTool]), 1},
          {"baseline", "baseline window", Summarize(m.startMs[kBaseline]), 1},
          {"ratio", "ratio tool / baseline, per pair", startRatio, 3},
          {"floor", "floor: + common controls 6, the texts", Summarize(m.startMs[kFloor]), 1},
          {"ratio_to_floor", "ratio tool / floor, per pair", floorRatio, 3}}},
        {"growth", "Growth: settings.ini and corvanta.ini of about 1 MiB each",
         {{"tool_padded", "sorelune.exe, 1 MiB files", Summarize(m.startMs[kPadded]), 1},
          {"ratio", "ratio 1 MiB / small, per pair", growthRatio, 3},
          {"difference", "difference 1 MiB - small, per pair", Summarize(growthMs), 1},
          {"one_read_padded", "one ReadSetting from a 1 MiB file", Summarize(m.readMs), 1}}},
        {"confirm_to_close_ms", "Confirm to close: success box dismissed until the tool has ended",
         {{"total", "total", Of(m.closes, [](const CloseRun& c) { return c.total; }), 1},
          {"old_gone", "  old main program gone", Of(m.closes, [](const CloseRun& c) { return c.oldGone; }), 1},
          {"until_new_created", "  then until the new one is created",
           Of(m.closes, [](const CloseRun& c) { return c.newCreated - c.oldGone; }), 1},
          {"new_created_to_ready", "  new one, created to ready *",
           Of(m.closes, [](const CloseRun& c) { return c.newReady - c.newCreated; }), 1},
          {"new_winmain_to_loop", "    of which WinMain to its loop",
           Of(m.closes, [](const CloseRun& c) { return c.newReady - c.newStarted; }), 1},
          {"new_ready_to_tool_gone", "  new one ready until tool gone",
           Of(m.closes, [](const CloseRun& c) { return c.toolGone - c.newReady; }), 1},
          {"overhead", "overhead: total - 100 ms - *", overhead, 1}}},
        {"peak_working_set_mib", "Peak working set, MiB",
         {{"tool", "sorelune.exe, small files", toolPeak, 2},
          {"tool_padded", "sorelune.exe, 1 MiB files", Summarize(m.peakMiB[kPadded]), 2},
          {"baseline", "baseline window", baselinePeak, 2},
          {"floor", "floor window", floorPeak, 2}}},
    };
    const ExeFacts& exe = m.exe;
    const std::vector<Budget> budgets = {
        {"start-up ratio tool / baseline (median)", Fixed(startRatio.median, 3), "<= 1.15", startRatio.median <= 1.15},
        {"confirm-to-close overhead, ms (median)", Fixed(overhead.median, 1), "<= 50", overhead.median <= 50},
        {"start-up 1 MiB files / small files (median)", Fixed(growthRatio.median, 3), "<= 1.5",
         growthRatio.median <= 1.5},
        {"peak working set - baseline's, MiB", Fixed(toolPeak.median - baselinePeak.median, 2), "<= 1.00",
         toolPeak.median <= baselinePeak.median + 1.0},
        {"stripped sorelune.exe, KiB", Fixed(static_cast<double>(exe.bytes) / 1024.0, 1), "<= 256",
         exe.stripped && exe.bytes <= 256 * 1024},
        {"imports outside the system folder", std::to_string(exe.notSystem.size()), "0", exe.notSystem.empty()},
    };
    const std::vector<Budget> floorFigures = {
        {"start-up ratio tool / floor (median)", Fixed(floorRatio.median, 3), "", true},
        {"peak working set - floor's, MiB", Fixed(toolPeak.median - floorPeak.median, 2), "", true},
    };

    PrintTable(options, sections, exe, budgets, floorFigures);
    if (!WriteFileBytes(options.json, Json(options, sections, exe, budgets))) return Fail("cannot write " + options.json);
    std::printf("\nwritten to %s\n", options.json.c_str());
    return 0;
}

}  // namespace
}  // namespace sorelune::bench

int main(int argc, char** argv) {
    if (const int refused = sorelune::e2e::RefuseUnlessMayTouch()) return refused;
    sorelune::bench::Options options;
    if (!sorelune::bench::ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: sorelune_bench [--runs N] [--warmup N] [--json PATH]\n");
        return 2;
    }
    return sorelune::bench::Run(options);
}
