// The benchmark: times what the operator waits for, start-up and confirm to
// close, with the real tool against an empty window of the same kind built
// the same way; measures memory and the exe; prints a table and writes JSON.
//
//   sorelune_bench [--runs N] [--warmup N] [--json PATH]
//
// Programs from SORELUNE_EXE, BASELINE_EXE and STANDIN_EXE (Windows paths).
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
#include "tests/e2e/driver.h"
#include "tests/e2e/standin.h"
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

// The clock the stand-in stamps its record with, and processes their start
// and end with: 100 ns units since 1601.
unsigned long long SystemNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

unsigned long long Ticks(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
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

void PrintRow(const char* label, const Summary& s, int decimals) {
    std::printf("  %-34s %9s %9s %9s %9s %9s\n", label, Fixed(s.median, decimals).c_str(), Fixed(s.q1, decimals).c_str(),
                Fixed(s.q3, decimals).c_str(), Fixed(s.min, decimals).c_str(), Fixed(s.max, decimals).c_str());
}

void PrintHeader(const std::string& title) {
    std::printf("\n%s\n  %-34s %9s %9s %9s %9s %9s\n", title.c_str(), "", "median", "q1", "q3", "min", "max");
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

struct Options {
    int runs = 25;
    int warmup = 2;
    std::string json = "bench.json";
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        if (arg == "--runs") {
            options.runs = std::atoi(argv[++i]);
        } else if (arg == "--warmup") {
            options.warmup = std::atoi(argv[++i]);
        } else if (arg == "--json") {
            options.json = argv[++i];
        } else {
            return false;
        }
    }
    return options.runs > 0 && options.warmup >= 0;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    return 1;
}

int Run(const Options& options) {
    if (GetACP() != 936) return Fail("Wine must run with code page 936 (LANG=zh_CN.UTF-8)");
    const std::string toolExe = Env("SORELUNE_EXE");
    const std::string baselineExe = Env("BASELINE_EXE");
    if (toolExe.empty() || baselineExe.empty() || Env("STANDIN_EXE").empty()) {
        return Fail("SORELUNE_EXE, BASELINE_EXE and STANDIN_EXE must name the programs");
    }
    e2e::ResetInstallDir();

    // Start-up: the tool on small files, the baseline and the tool on padded
    // files, alternating, the order turned round every other round.
    enum Kind { kTool, kBaseline, kPadded };
    std::vector<double> startMs[3], peakBytes[3];
    for (int round = -options.warmup; round < options.runs; ++round) {
        const bool forward = (round + options.warmup) % 2 == 0;
        for (int step = 0; step < 3; ++step) {
            const Kind kind = static_cast<Kind>(forward ? step : 2 - step);
            if (kind != kBaseline) WriteStoredFiles(kind == kPadded ? kPaddedSize : 0);
            const StartRun run = TimeStart(kind == kBaseline ? baselineExe : toolExe, kind != kBaseline);
            if (!run.ok) return Fail("a start-up run failed (kind " + std::to_string(kind) + ")");
            if (round < 0) continue;
            startMs[kind].push_back(run.ms);
            peakBytes[kind].push_back(run.peakBytes);
        }
    }

    std::vector<CloseRun> closes;
    {
        e2e::StandIns standIns;
        e2e::StandIns::Place(InstallPath(kMainProgramExe));
        for (int i = -options.warmup; i < options.runs; ++i) {
            const CloseRun run = TimeConfirmToClose(standIns);
            if (!run.ok) return Fail("a confirm-to-close run failed");
            if (i >= 0) closes.push_back(run);
        }
    }
    e2e::ResetInstallDir();

    const ExeFacts exe = ReadExe(toolExe);
    if (!exe.ok) return Fail("cannot read the imports of " + toolExe);

    // Figures.
    const Summary tool = Summarize(startMs[kTool]);
    const Summary baseline = Summarize(startMs[kBaseline]);
    const Summary padded = Summarize(startMs[kPadded]);
    const Summary startRatio = Summarize(Ratios(startMs[kTool], startMs[kBaseline]));
    const Summary growthRatio = Summarize(Ratios(startMs[kPadded], startMs[kTool]));

    std::vector<double> total, oldGone, pauseGap, newReadyFromCreated, newReadyFromStarted, afterReady, overhead;
    for (const CloseRun& c : closes) {
        total.push_back(c.total);
        oldGone.push_back(c.oldGone);
        pauseGap.push_back(c.newCreated - c.oldGone);
        newReadyFromCreated.push_back(c.newReady - c.newCreated);
        newReadyFromStarted.push_back(c.newReady - c.newStarted);
        afterReady.push_back(c.toolGone - c.newReady);
        overhead.push_back(c.total - 100.0 - (c.newReady - c.newCreated));
    }
    const Summary closeTotal = Summarize(total);
    const Summary closeOverhead = Summarize(overhead);

    const double mib = 1024.0 * 1024.0;
    std::vector<double> toolMiB, baselineMiB, paddedMiB;
    for (double b : peakBytes[kTool]) toolMiB.push_back(b / mib);
    for (double b : peakBytes[kBaseline]) baselineMiB.push_back(b / mib);
    for (double b : peakBytes[kPadded]) paddedMiB.push_back(b / mib);
    const Summary toolPeak = Summarize(toolMiB);
    const Summary baselinePeak = Summarize(baselineMiB);
    const Summary paddedPeak = Summarize(paddedMiB);

    const std::vector<Budget> budgets = {
        {"start-up ratio tool / baseline (median)", Fixed(startRatio.median, 3), "<= 1.15", startRatio.median <= 1.15},
        {"confirm-to-close overhead, ms (median)", Fixed(closeOverhead.median, 1), "<= 50", closeOverhead.median <= 50},
        {"start-up 1 MiB files / small files (median)", Fixed(growthRatio.median, 3), "<= 1.5",
         growthRatio.median <= 1.5},
        {"peak working set - baseline's, MiB", Fixed(toolPeak.median - baselinePeak.median, 2), "<= 1.00",
         toolPeak.median <= baselinePeak.median + 1.0},
        {"stripped sorelune.exe, KiB", Fixed(static_cast<double>(exe.bytes) / 1024.0, 1), "<= 256",
         exe.stripped && exe.bytes <= 256 * 1024},
        {"imports outside the system folder", std::to_string(exe.notSystem.size()), "0", exe.notSystem.empty()},
    };

    // The table.
    std::printf("Sorelune benchmark: %d runs after %d warm-up rounds; times in ms\n", options.runs, options.warmup);
    PrintHeader("Start-up: CreateProcess until the window shows the stored values");
    PrintRow("sorelune.exe, small files", tool, 1);
    PrintRow("baseline window", baseline, 1);
    PrintRow("ratio tool / baseline, per pair", startRatio, 3);
    PrintHeader("Growth: settings.ini and corvanta.ini of about 1 MiB each");
    PrintRow("sorelune.exe, 1 MiB files", padded, 1);
    PrintRow("ratio 1 MiB / small, per pair", growthRatio, 3);
    PrintHeader("Confirm to close: success box dismissed until the tool has ended");
    PrintRow("total", closeTotal, 1);
    PrintRow("  old main program gone", Summarize(oldGone), 1);
    PrintRow("  then until the new one is created", Summarize(pauseGap), 1);
    PrintRow("  new one, created to ready *", Summarize(newReadyFromCreated), 1);
    PrintRow("    of which WinMain to its loop", Summarize(newReadyFromStarted), 1);
    PrintRow("  new one ready until tool gone", Summarize(afterReady), 1);
    PrintRow("overhead: total - 100 ms - *", closeOverhead, 1);
    PrintHeader("Peak working set, MiB");
    PrintRow("sorelune.exe, small files", toolPeak, 2);
    PrintRow("sorelune.exe, 1 MiB files", paddedPeak, 2);
    PrintRow("baseline window", baselinePeak, 2);
    std::string imports;
    for (const std::string& name : exe.imports) imports += " " + name;
    std::printf("\nsorelune.exe: %lu bytes (%.1f KiB), %s, ASLR %s, DEP %s\n  imports:%s\n",
                static_cast<unsigned long>(exe.bytes),
                static_cast<double>(exe.bytes) / 1024.0, exe.stripped ? "stripped" : "NOT stripped",
                exe.aslr ? "on" : "off", exe.dep ? "on" : "off", imports.c_str());
    std::printf("\nBudgets\n");
    for (const Budget& b : budgets) {
        std::printf("  %-46s %9s %8s  %s\n", b.name.c_str(), b.measured.c_str(), b.limit.c_str(), b.pass ? "pass" : "FAIL");
    }

    // The same as JSON.
    std::string json = "{\n  \"runs\": " + std::to_string(options.runs) + ",\n  \"warmup\": " +
                       std::to_string(options.warmup) + ",\n  \"startup_ms\": {\n    \"tool\": " + JsonSummary(tool) +
                       ",\n    \"baseline\": " + JsonSummary(baseline) + ",\n    \"ratio\": " + JsonSummary(startRatio) +
                       "\n  },\n  \"growth\": {\n    \"padded_bytes_per_file\": " + std::to_string(kPaddedSize) +
                       ",\n    \"tool_padded_ms\": " + JsonSummary(padded) + ",\n    \"ratio\": " +
                       JsonSummary(growthRatio) + "\n  },\n  \"confirm_to_close_ms\": {\n    \"total\": " +
                       JsonSummary(closeTotal) + ",\n    \"old_gone\": " + JsonSummary(Summarize(oldGone)) +
                       ",\n    \"until_new_created\": " + JsonSummary(Summarize(pauseGap)) +
                       ",\n    \"new_created_to_ready\": " + JsonSummary(Summarize(newReadyFromCreated)) +
                       ",\n    \"new_winmain_to_loop\": " + JsonSummary(Summarize(newReadyFromStarted)) +
                       ",\n    \"new_ready_to_tool_gone\": " + JsonSummary(Summarize(afterReady)) +
                       ",\n    \"pause\": 100,\n    \"overhead\": " + JsonSummary(closeOverhead) +
                       "\n  },\n  \"peak_working_set_mib\": {\n    \"tool\": " + JsonSummary(toolPeak) +
                       ",\n    \"tool_padded\": " + JsonSummary(paddedPeak) + ",\n    \"baseline\": " +
                       JsonSummary(baselinePeak) + "\n  },\n  \"exe\": {\"bytes\": " + std::to_string(exe.bytes) +
                       ", \"stripped\": " + (exe.stripped ? "true" : "false") + ", \"aslr\": " +
                       (exe.aslr ? "true" : "false") + ", \"dep\": " + (exe.dep ? "true" : "false") +
                       ", \"imports\": " + JsonList(exe.imports) + ", \"imports_not_system\": " +
                       JsonList(exe.notSystem) + "},\n  \"budgets\": [";
    for (std::size_t i = 0; i < budgets.size(); ++i) {
        const Budget& b = budgets[i];
        json += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(b.name) + ", \"measured\": " +
                JsonString(b.measured) + ", \"limit\": " + JsonString(b.limit) + ", \"pass\": " +
                (b.pass ? "true" : "false") + "}";
    }
    json += "\n  ]\n}\n";
    if (!WriteFileBytes(options.json, json)) return Fail("cannot write " + options.json);
    std::printf("\nwritten to %s\n", options.json.c_str());
    return 0;
}

}  // namespace
}  // namespace sorelune::bench

int main(int argc, char** argv) {
    sorelune::bench::Options options;
    if (!sorelune::bench::ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: sorelune_bench [--runs N] [--warmup N] [--json PATH]\n");
        return 2;
    }
    return sorelune::bench::Run(options);
}
