// The save's rollback journal on the disk, and the recovery of saves that
// were cut off (the tool ended by force, a power cut) in the middle.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "settings_store/journal_format.h"
#include "settings_store/settings_store.h"

namespace sorelune {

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
    bool Write(const std::vector<JournalEntry>& entries, DWORD* error);
    // Something of the save could not be undone: the journal stays, for
    // the next start or save to recover from.
    void Keep() { kept_ = true; }

private:
    bool WriteIn(const std::wstring& folder, const std::string& bytes, DWORD* error);

    std::wstring folders_[2];
    std::wstring folder_;  // where it is, once written
    std::wstring path_;
    bool kept_ = false;
};

// Recovers every save that a run of the tool left cut off: each journal in
// `folders` whose process is no longer a running sorelune.exe. A file that
// holds what a cut-off save can leave is put back to its bytes before the
// save, then the journal goes; a file that holds anything else was changed
// by another program since and is left as it is. Where every file already
// holds what the save was to make of it, the save was whole and is kept.
// A journal that is not whole (cut off while it was written) only goes.
// Then the staged copies of ended runs go (see RemoveLeftovers). Run it
// with the save's turn taken.
void RecoverAndTidy(const SettingsStore& store, const std::wstring& tempFolder);

}  // namespace sorelune
