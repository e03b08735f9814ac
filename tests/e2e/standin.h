// The stand-in main program in the tests: placing copies of it, starting
// them, reading what each instance recorded, and ending them all.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "tests/support/files.h"

namespace sorelune::e2e {

// What one stand-in recorded about its start: the keys of its complete lines.
using StandInRecord = std::map<std::string, std::string>;
StandInRecord ParseStandInRecord(const std::string& text);

// Ids of the running processes with this executable name (any case), in snapshot order.
std::vector<DWORD> ProcessesNamed(const char* name);
bool IsRunning(HANDLE process);

// The stand-ins of one test. Gives this process (and so the tool and every
// program it starts) a fresh record folder and a stop event, and ends every
// stand-in when it starts and when it goes, so none is taken for the main
// program later: a stubborn one, which no process may end, on the event.
class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // A copy of the stand-in, or of the variant named by `variable`, at `path`.
    static void Place(const std::string& path, const char* variable = "STANDIN_EXE");

    // Starts the program at `path` from its own folder, as another launcher
    // would, and waits until it has reached its message loop. 0 on failure.
    DWORD Start(const std::string& path);
    HANDLE Process(DWORD pid) const { return started_.at(pid).get(); }

    StandInRecord RecordOf(DWORD pid) const;
    std::vector<StandInRecord> Records() const;
    // Records of instances this object did not start: those the tool started.
    std::vector<StandInRecord> StartedElsewhere() const;

    // Ends every stand-in, wherever it runs from, and forgets their records.
    void EndAll();

private:
    TempFolder records_;
    UniqueHandle stop_;
    std::map<DWORD, UniqueHandle> started_;
};

}  // namespace sorelune::e2e
