// Starting the programs and timing them: start-up until the window shows
// the stored values, one profile read, and confirm to close.
#pragma once

#include <cstddef>
#include <string>

#include "base/unique_handle.h"
#include "tests/e2e/standin.h"
#include "tests/support/files.h"

namespace sorelune::bench {

// About 1 MiB per file for the growth figure.
constexpr std::size_t kPaddedSize = std::size_t{1} << 20;

// Both INI files with the stored values, after about `padding` bytes of
// sections that belong to the main program and not to the tool.
void WriteStoredFiles(std::size_t padding);

struct StartRun {
    bool ok = false;
    double ms = 0;
    double peakBytes = 0;
};

// From CreateProcess until the window is visible, and for the tool holds
// the stored values; then the peak working set once it is idle, and a close.
StartRun TimeStart(const std::string& exe, bool withValues);

// The main program rewriting both INI files all the time: the writer
// stand-in on each, through the profile writer, a millisecond between
// writes. Stopped, by force past a bound, when it goes.
class RewrittenFiles {
public:
    explicit RewrittenFiles(const std::string& writerExe);
    ~RewrittenFiles();
    RewrittenFiles(const RewrittenFiles&) = delete;
    RewrittenFiles& operator=(const RewrittenFiles&) = delete;

    // Both writers run and have written.
    bool ok() const { return ok_; }

private:
    TempFolder logs_;
    UniqueHandle writers_[2];
    bool ok_ = false;
};

// One ReadSetting from a padded file in this process: what the platform's
// profile reader costs for each of the tool's seven reads.
// -1 when the stored value is not what it read.
double TimeOneRead();

// Milliseconds after the success box was dismissed, from the system clock,
// except `save` and `total`, which the performance counter times.
struct CloseRun {
    bool ok = false;
    double save = 0;  // the click until the success box is up: the save of both files
    double total = 0;
    double oldGone = 0;     // the running main program has ended
    double newCreated = 0;  // the tool has created the new one
    double newStarted = 0;  // its WinMain runs
    double newReady = 0;    // it enters its message loop
    double toolGone = 0;
};

// One confirm of the tool against a running stand-in: the click until the
// success box is up, and its dismissal until the tool has ended.
// `padding` as for WriteStoredFiles. With `secondNames`, each INI file has
// a second name, so that the save writes both over in place instead of
// renaming checked copies over them (as in a folder that takes no new file).
CloseRun TimeConfirmToClose(e2e::StandIns& standIns, std::size_t padding = 0, bool secondNames = false);

// The save alone, in this process, as a confirm makes it after the window
// loaded the files and the operator changed one value; and the least a save
// of the same way that checks its copy must do: for each file a copy, its
// keys written, a flush and a rename (`inPlace` false), or a copy in the
// temporary folder, its keys written, the result written over the original
// and flushed. Both files are written afresh before each run, with
// `padding` as for WriteStoredFiles; with `inPlace`, each has a second name,
// so that the save writes it over in place. Milliseconds, -1 on failure.
double TimeSave(std::size_t padding, bool inPlace);
double TimeLeastChecked(std::size_t padding, bool inPlace);
// The least checked save of the same way plus only the steps the tool
// promises beyond it (see runs.cpp): how near a save that keeps every
// promise can come to the least checked one.
double TimeLeastPromised(std::size_t padding, bool inPlace);

}  // namespace sorelune::bench
