// The commit's rollback journal on the disk.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "file_commit/journal_format.h"

namespace sorelune {

class RunFolder;

// Written, flushed, before either original changes; removed once both are
// in place, or once the first is put back after the second failed: the
// removal is the commit. Removed when it goes unless kept.
class Journal {
public:
    // `besideFolder`: the INI files' own, where a file can be made there;
    // else `tempFolder`. Both with their closing backslash.
    Journal(std::wstring besideFolder, std::wstring tempFolder);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The entries on the disk, in place of what the journal held before
    // (a file of its own written and flushed, then renamed over in one
    // step, so that a journal that is there is always a whole one).
    // `filesFolder`: the final path of the folder the files are in.
    bool Write(const std::wstring& filesFolder, const std::vector<JournalPart>& entries, DWORD* error);
    // Something of the save could not be undone: the journal stays, for
    // the next start or save to recover from.
    void Keep() { kept_ = true; }

private:
    bool WriteIn(const std::wstring& folder, const std::string& bytes, DWORD* error);
    // The journal's bytes in a new file at `pending`, flushed; none there where that fails.
    static bool WritePending(const std::wstring& pending, const std::string& bytes, DWORD* error);
    // For the temporary folder: the pending journal made new and flushed in
    // the run's folder, then moved out under the first of the journal's
    // names that no directory takes (the one it has, once written).
    bool WritePendingIn(const RunFolder& run, const std::wstring& pending, const std::string& bytes, DWORD* error);
    bool MoveOut(const RunFolder& run, const std::wstring& pending, DWORD* error);
    static constexpr unsigned kOtherNames = 16;

    std::wstring folders_[2];
    std::wstring folder_;  // where it is, once written
    std::wstring path_;
    unsigned other_ = 0;  // which of the journal's names path_ is
    bool kept_ = false;
};

}  // namespace sorelune
