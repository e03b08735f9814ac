// The benchmark: times what the operator waits for, start-up and confirm to
// close, with the real tool against reference windows of the same kind built
// the same way; measures memory and the exe; prints a table and writes JSON.
//
//   sorelune_bench [--runs N] [--warmup N] [--json PATH]
//
// Programs from SORELUNE_EXE, BASELINE_EXE, FLOOR_EXE, CONTROLS_EXE,
// STANDIN_EXE and WRITER_EXE (Windows paths); FLOOR_EXE is the baseline plus
// what the design requires, CONTROLS_EXE the floor plus the tool's sixteen
// controls, WRITER_EXE the tests' program that keeps rewriting an INI file.
// Exits 0 when every figure was measured: the budgets are reported, never
// enforced, since the machines it runs on are shared and noisy.
// On Windows itself it runs only on a disposable machine, as the end-to-end
// tests do (tests/e2e/this_machine.h).
//
// Here: the order of the rounds, and what the report makes of them. The
// runs themselves are in runs.*, the statistics in statistics.*, the exe's
// headers in pe_file.*, the table and the JSON in report.*.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/pe_file.h"
#include "bench/report.h"
#include "bench/runs.h"
#include "bench/statistics.h"
#include "process/main_program.h"
#include "tests/e2e/display_dpi.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/standin.h"
#include "tests/e2e/this_machine.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"

namespace sorelune::bench {
namespace {

using e2e::InstallPath;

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

std::string TempPathOf() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    return 1;
}

enum Kind { kTool, kBaseline, kFloor, kControls, kPadded, kJunk, kKinds };

// Junk named as the journals of ended runs, in the temporary folder, before
// each start of kJunk: what any program of the user can leave there.
constexpr unsigned kJunkJournals = 1000;
constexpr unsigned kJunkFirstPid = 7300000;

// A display at 150 %.
constexpr DWORD kScaledDpi = 144;

struct Measured {
    std::vector<double> startMs[kKinds];
    std::vector<double> peakMiB[kKinds];
    std::vector<double> readMs;
    std::vector<double> rewrittenMs, rewrittenBaselineMs;  // while the main program rewrites both files
    std::vector<double> scaledMs, scaledControlsMs;         // at 144 DPI
    std::vector<CloseRun> closes;
    std::vector<double> paddedSaveMs;
    std::vector<double> inPlaceSaveMs;
    // The save alone against the least checked save of the same way and the
    // least promised one, in turn: [small, 1 MiB][renamed over, in place].
    std::vector<double> saveMs[2][2], leastMs[2][2], promisedMs[2][2];
    ExeFacts exe;
};

// Every run, the warm-up rounds first; false with `error` set when one failed.
bool Measure(const Options& options, const std::string (&exeOf)[kKinds], Measured& m, std::string& error) {
    e2e::ResetInstallDir();
    // Start-up: the tool on small files, the three references and the tool
    // on padded files, alternating, the order turned round every other round.
    for (int round = -options.warmup; round < options.runs; ++round) {
        const bool forward = (round + options.warmup) % 2 == 0;
        for (int step = 0; step < kKinds; ++step) {
            const Kind kind = static_cast<Kind>(forward ? step : kKinds - 1 - step);
            const bool isTool = kind == kTool || kind == kPadded || kind == kJunk;
            if (isTool) WriteStoredFiles(kind == kPadded ? kPaddedSize : 0);
            std::vector<std::string> junk;
            if (kind == kJunk) junk = WriteJunkJournals(TempPathOf(), kJunkJournals, kJunkFirstPid);
            const StartRun run = TimeStart(exeOf[kind], isTool);
            for (const std::string& path : junk) DeleteFileA(path.c_str());  // what the tool left
            if (kind == kJunk && junk.size() != kJunkJournals) {
                error = "the junk journals could not be written";
                return false;
            }
            if (!run.ok) {
                error = "a start-up run of " + exeOf[kind] + " failed";
                return false;
            }
            if (round < 0) continue;
            m.startMs[kind].push_back(run.ms);
            m.peakMiB[kind].push_back(run.peakBytes / (1024.0 * 1024.0));
        }
    }

    // Start-up while the main program rewrites both files: the tool must
    // still show the stored values. Against the baseline, in turn.
    {
        WriteStoredFiles(0);
        const RewrittenFiles rewritten(Env("WRITER_EXE"));
        if (!rewritten.ok()) {
            error = "the writers of the INI files did not start";
            return false;
        }
        for (int i = -options.warmup; i < options.runs; ++i) {
            const StartRun tool = TimeStart(exeOf[kTool], true);
            const StartRun baseline = TimeStart(exeOf[kBaseline], false);
            if (!tool.ok || !baseline.ok) {
                error = "a start-up run while the files are rewritten failed";
                return false;
            }
            if (i < 0) continue;
            m.rewrittenMs.push_back(tool.ms);
            m.rewrittenBaselineMs.push_back(baseline.ms);
        }
    }

    // Start-up at 144 DPI, against the same-controls window, which lays
    // its controls out at 96 DPI's pixels in the stock font: what the
    // scaling costs. In turn, the order turned round every other round.
    {
        WriteStoredFiles(0);
        const e2e::DisplayDpi scaled(kScaledDpi);
        if (!scaled.set()) {
            error = "cannot set the display's DPI";
            return false;
        }
        for (int i = -options.warmup; i < options.runs; ++i) {
            const bool toolFirst = (i + options.warmup) % 2 == 0;
            StartRun tool, controls;
            for (int step = 0; step < 2; ++step) {
                if ((step == 0) == toolFirst) {
                    tool = TimeStart(exeOf[kTool], true);
                } else {
                    controls = TimeStart(exeOf[kControls], false);
                }
            }
            if (!tool.ok || !controls.ok) {
                error = "a start-up run at 144 DPI failed";
                return false;
            }
            if (i < 0) continue;
            m.scaledMs.push_back(tool.ms);
            m.scaledControlsMs.push_back(controls.ms);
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
        for (int i = -options.warmup; i < options.runs; ++i) {
            const CloseRun run = TimeConfirmToClose(standIns, kPaddedSize);
            if (!run.ok) {
                error = "a confirm run on 1 MiB files failed";
                return false;
            }
            if (i >= 0) m.paddedSaveMs.push_back(run.save);
        }
        for (int i = -options.warmup; i < options.runs; ++i) {
            const CloseRun run = TimeConfirmToClose(standIns, 0, true);
            if (!run.ok) {
                error = "a confirm run written in place failed";
                return false;
            }
            if (i >= 0) m.inPlaceSaveMs.push_back(run.save);
        }
    }

    // The save alone, the least checked save of the same way and the least
    // promised one, in turn, the order turned round every other round.
    for (int size = 0; size < 2; ++size) {
        for (int way = 0; way < 2; ++way) {
            const std::size_t padding = size == 1 ? kPaddedSize : 0;
            const bool inPlace = way == 1;
            for (int i = -options.warmup; i < options.runs; ++i) {
                double save = 0, least = 0, promised = 0;
                if (i % 2 == 0) {
                    save = TimeSave(padding, inPlace);
                    least = TimeLeastChecked(padding, inPlace);
                    promised = TimeLeastPromised(padding, inPlace);
                } else {
                    promised = TimeLeastPromised(padding, inPlace);
                    least = TimeLeastChecked(padding, inPlace);
                    save = TimeSave(padding, inPlace);
                }
                if (save < 0 || least < 0 || promised < 0) {
                    error = "a timed save, or one of its references, failed";
                    return false;
                }
                if (i < 0) continue;
                m.saveMs[size][way].push_back(save);
                m.leastMs[size][way].push_back(least);
                m.promisedMs[size][way].push_back(promised);
            }
        }
    }
    e2e::ResetInstallDir();

    m.exe = ReadExe(exeOf[kTool]);
    if (!m.exe.ok) error = "cannot read the imports of " + exeOf[kTool];
    return m.exe.ok;
}

// The rows of the save alone, by size and way, each with its references.
std::vector<Figure> SaveRows(const Measured& m, const Summary (&toLeast)[2][2], const Summary (&promisedToLeast)[2][2],
                             const Summary (&toPromised)[2][2]) {
    struct Keys {
        const char *save, *label, *least, *leastLabel, *ratio, *promised, *promisedLabel, *promisedRatio, *toPromised;
    };
    static const Keys keys[2][2] = {
        {{"renamed", "small files, renamed over", "least_renamed", "  least checked rename", "ratio_renamed",
          "promised_renamed", "  least promised rename", "promised_ratio_renamed", "ratio_to_promised_renamed"},
         {"in_place", "small files, in place", "least_in_place", "  least checked in place", "ratio_in_place",
          "promised_in_place", "  least promised in place", "promised_ratio_in_place", "ratio_to_promised_in_place"}},
        {{"renamed_padded", "1 MiB files, renamed over", "least_renamed_padded", "  least checked rename",
          "ratio_renamed_padded", "promised_renamed_padded", "  least promised rename", "promised_ratio_renamed_padded",
          "ratio_to_promised_renamed_padded"},
         {"in_place_padded", "1 MiB files, in place", "least_in_place_padded", "  least checked in place",
          "ratio_in_place_padded", "promised_in_place_padded", "  least promised in place",
          "promised_ratio_in_place_padded", "ratio_to_promised_in_place_padded"}},
    };
    std::vector<Figure> rows;
    for (int size = 0; size < 2; ++size) {
        for (int way = 0; way < 2; ++way) {
            const Keys& k = keys[size][way];
            rows.push_back({k.save, k.label, Summarize(m.saveMs[size][way]), 1});
            rows.push_back({k.least, k.leastLabel, Summarize(m.leastMs[size][way]), 1});
            rows.push_back({k.ratio, "  ratio save / least checked, per pair", toLeast[size][way], 3});
            rows.push_back({k.promised, k.promisedLabel, Summarize(m.promisedMs[size][way]), 1});
            rows.push_back({k.promisedRatio, "  ratio least promised / least checked", promisedToLeast[size][way], 3});
            rows.push_back({k.toPromised, "  ratio save / least promised", toPromised[size][way], 3});
        }
    }
    return rows;
}

template <typename Part>
Summary Of(const std::vector<CloseRun>& closes, Part part) {
    std::vector<double> values;
    for (const CloseRun& c : closes) values.push_back(part(c));
    return Summarize(values);
}

int Run(const Options& options) {
    if (GetACP() != 936) return Fail("Wine must run with code page 936 (LANG=zh_CN.UTF-8)");
    const std::string exeOf[kKinds] = {Env("SORELUNE_EXE"), Env("BASELINE_EXE"), Env("FLOOR_EXE"),
                                       Env("CONTROLS_EXE"), Env("SORELUNE_EXE"), Env("SORELUNE_EXE")};
    for (const std::string& exe : exeOf) {
        if (exe.empty() || Env("STANDIN_EXE").empty() || Env("WRITER_EXE").empty()) {
            return Fail(
                "SORELUNE_EXE, BASELINE_EXE, FLOOR_EXE, CONTROLS_EXE, STANDIN_EXE and WRITER_EXE must name the programs");
        }
    }
    Measured m;
    std::string error;
    if (!Measure(options, exeOf, m, error)) return Fail(error);

    const Summary startRatio = Summarize(Ratios(m.startMs[kTool], m.startMs[kBaseline]));
    const Summary floorRatio = Summarize(Ratios(m.startMs[kTool], m.startMs[kFloor]));
    const Summary controlsRatio = Summarize(Ratios(m.startMs[kTool], m.startMs[kControls]));
    const Summary scaledRatio = Summarize(Ratios(m.scaledMs, m.scaledControlsMs));
    const Summary baselineStart = Summarize(m.startMs[kBaseline]);
    const Summary growthRatio = Summarize(Ratios(m.startMs[kPadded], m.startMs[kTool]));
    std::vector<double> growthMs, junkMs;
    for (std::size_t i = 0; i < m.startMs[kTool].size(); ++i) {
        growthMs.push_back(m.startMs[kPadded][i] - m.startMs[kTool][i]);
        junkMs.push_back(m.startMs[kJunk][i] - m.startMs[kTool][i]);
    }
    const Summary junkDifference = Summarize(junkMs);
    // The parts the design fixes: the pause, and the new main program's own
    // time from its creation until it is ready for input.
    const Summary overhead = Of(m.closes, [](const CloseRun& c) { return c.total - 100.0 - (c.newReady - c.newCreated); });
    const Summary toolPeak = Summarize(m.peakMiB[kTool]);
    const Summary baselinePeak = Summarize(m.peakMiB[kBaseline]);
    const Summary floorPeak = Summarize(m.peakMiB[kFloor]);
    const Summary controlsPeak = Summarize(m.peakMiB[kControls]);
    // The platform's own speed in the same run: a loaded machine slows the
    // tool's restart and the empty window's start alike.
    const double overheadShare = overhead.median / baselineStart.median;
    Summary saveRatio[2][2], promisedRatio[2][2], saveToPromised[2][2];
    for (int size = 0; size < 2; ++size) {
        for (int way = 0; way < 2; ++way) {
            saveRatio[size][way] = Summarize(Ratios(m.saveMs[size][way], m.leastMs[size][way]));
            promisedRatio[size][way] = Summarize(Ratios(m.promisedMs[size][way], m.leastMs[size][way]));
            saveToPromised[size][way] = Summarize(Ratios(m.saveMs[size][way], m.promisedMs[size][way]));
        }
    }
    // The save is budgeted against the least save that keeps the same
    // promises: what it does beyond that is the tool's own work. Against
    // the least checked save, which keeps fewer, it is information.
    const auto saveBudget = [&](const char* name, int size, int way) {
        return Budget{name, Fixed(saveToPromised[size][way].median, 3), "<= 1.15",
                      saveToPromised[size][way].median <= 1.15};
    };
    const auto saveReference = [&](const char* name, const Summary& ratio) {
        return Budget{name, Fixed(ratio.median, 3), "", true};
    };

    const std::vector<Section> sections = {
        {"startup", "Start-up: CreateProcess until the window shows the stored values",
         {{"tool", "sorelune.exe, small files", Summarize(m.startMs[kTool]), 1},
          {"baseline", "baseline window", baselineStart, 1},
          {"ratio", "ratio tool / baseline, per pair", startRatio, 3},
          {"floor", "floor: + common controls 6, the texts", Summarize(m.startMs[kFloor]), 1},
          {"ratio_to_floor", "ratio tool / floor, per pair", floorRatio, 3},
          {"controls", "same controls: + the 16 controls", Summarize(m.startMs[kControls]), 1},
          {"ratio_to_controls", "ratio tool / same controls, per pair", controlsRatio, 3}}},
        {"startup_144_dpi", "Start-up at 144 DPI",
         {{"tool", "sorelune.exe, small files", Summarize(m.scaledMs), 1},
          {"controls", "same controls, at 96 DPI's pixels", Summarize(m.scaledControlsMs), 1},
          {"ratio_to_controls", "ratio tool / same controls, per pair", scaledRatio, 3}}},
        {"growth", "Growth: settings.ini and corvanta.ini of about 1 MiB each",
         {{"tool_padded", "sorelune.exe, 1 MiB files", Summarize(m.startMs[kPadded]), 1},
          {"ratio", "ratio 1 MiB / small, per pair", growthRatio, 3},
          {"difference", "difference 1 MiB - small, per pair", Summarize(growthMs), 1},
          {"one_read_padded", "one ReadSetting from a 1 MiB file", Summarize(m.readMs), 1}}},
        {"junk", "Start-up with 1,000 junk journals in the temporary folder",
         {{"tool_junk", "sorelune.exe, 1,000 junk journals", Summarize(m.startMs[kJunk]), 1},
          {"ratio", "ratio junk / none, per pair", Summarize(Ratios(m.startMs[kJunk], m.startMs[kTool])), 3},
          {"difference", "difference junk - none, per pair", junkDifference, 1}}},
        {"rewritten", "Start-up while the main program rewrites both files every millisecond",
         {{"tool", "sorelune.exe, small files", Summarize(m.rewrittenMs), 1},
          {"ratio", "ratio tool / baseline, per pair", Summarize(Ratios(m.rewrittenMs, m.rewrittenBaselineMs)), 3}}},
        {"confirm_save_ms", "Confirm: click until the success box is up (both files saved)",
         {{"save", "small files", Of(m.closes, [](const CloseRun& c) { return c.save; }), 1},
          {"save_padded", "1 MiB files", Summarize(m.paddedSaveMs), 1},
          {"save_in_place", "small files, written over in place", Summarize(m.inPlaceSaveMs), 1}}},
        {"save_alone_ms",
         "The save alone (in the benchmark's process), the least checked save of the same way and the least promised one",
         SaveRows(m, saveRatio, promisedRatio, saveToPromised)},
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
          {"floor", "floor window", floorPeak, 2},
          {"controls", "same-controls window", controlsPeak, 2}}},
    };
    const ExeFacts& exe = m.exe;
    // Budgeted against the same-controls window, which differs from the tool
    // only by the tool's own work: a FAIL is a regression of the tool's.
    const std::vector<Budget> budgets = {
        {"start-up ratio tool / same controls (median)", Fixed(controlsRatio.median, 3), "<= 1.15",
         controlsRatio.median <= 1.15},
        {"start-up ratio tool / same controls at 144 DPI (median)", Fixed(scaledRatio.median, 3), "<= 1.10",
         scaledRatio.median <= 1.10},
        {"confirm-to-close overhead / baseline start-up", Fixed(overheadShare, 3), "<= 0.50", overheadShare <= 0.50},
        {"start-up 1 MiB files / small files (median)", Fixed(growthRatio.median, 3), "<= 1.25",
         growthRatio.median <= 1.25},
        {"start-up with 1,000 junk journals - without, ms (median)", Fixed(junkDifference.median, 1), "<= 1000",
         junkDifference.median <= 1000},
        saveBudget("save / least promised rename, small files (median)", 0, 0),
        saveBudget("save / least promised in place, small files (median)", 0, 1),
        saveBudget("save / least promised rename, 1 MiB files (median)", 1, 0),
        saveBudget("save / least promised in place, 1 MiB files (median)", 1, 1),
        {"peak working set - same controls', MiB", Fixed(toolPeak.median - controlsPeak.median, 2), "<= 0.50",
         toolPeak.median <= controlsPeak.median + 0.5},
        {"stripped sorelune.exe, KiB", Fixed(static_cast<double>(exe.bytes) / 1024.0, 1), "<= 264",
         exe.stripped && exe.bytes <= 264 * 1024},
        {"imports outside the system folder", std::to_string(exe.notSystem.size()), "0", exe.notSystem.empty()},
    };
    // What the platform and the design take, the overhead in ms, which
    // moves with the machine's load, and the saves against those that keep
    // fewer promises: information, not budgets.
    const std::vector<Budget> references = {
        {"start-up ratio tool / baseline (median)", Fixed(startRatio.median, 3), "", true},
        {"start-up ratio tool / floor (median)", Fixed(floorRatio.median, 3), "", true},
        {"peak working set - baseline's, MiB", Fixed(toolPeak.median - baselinePeak.median, 2), "", true},
        {"peak working set - floor's, MiB", Fixed(toolPeak.median - floorPeak.median, 2), "", true},
        {"confirm-to-close overhead, ms (median)", Fixed(overhead.median, 1), "", true},
        saveReference("save / least checked rename, small files (median)", saveRatio[0][0]),
        saveReference("save / least checked in place, small files (median)", saveRatio[0][1]),
        saveReference("save / least checked rename, 1 MiB files (median)", saveRatio[1][0]),
        saveReference("save / least checked in place, 1 MiB files (median)", saveRatio[1][1]),
        saveReference("least promised / least checked rename, small files (median)", promisedRatio[0][0]),
        saveReference("least promised / least checked in place, small files (median)", promisedRatio[0][1]),
        saveReference("least promised / least checked rename, 1 MiB files (median)", promisedRatio[1][0]),
        saveReference("least promised / least checked in place, 1 MiB files (median)", promisedRatio[1][1]),
    };

    PrintTable(options, sections, exe, budgets, references);
    if (!WriteFileBytes(options.json, Json(options, sections, exe, budgets, references))) {
        return Fail("cannot write " + options.json);
    }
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
