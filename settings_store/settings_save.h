// Saving the seven settings: both INI files saved whole, or neither changed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "file_commit/commit.h"
#include "settings_store/setting_keys.h"
#include "settings_store/settings_store.h"
#include "settings_store/value_merge.h"

namespace sorelune {

// A file that could not be saved, and why.
struct FileProblem {
    std::string path;
    // It could not be read when the window was filled: the window's values
    // for it are not the stored ones.
    bool unreadAtLoad = false;
    // Another program kept changing it while the save went on.
    bool changedMeanwhile = false;
    // Another window's save went on for longer than this one waits.
    bool otherSave = false;
    // What the system said went wrong, or 0 when it said nothing (a staged
    // copy that did not read back as written: a short write looks so).
    DWORD error = 0;
};

struct SaveAnswer {
    std::vector<FileProblem> files;      // each file once, in the order first met
    std::vector<SettingKey> unsavable;   // values with a character the code page cannot hold
    bool saved() const { return files.empty() && unsavable.empty(); }
};

// Writes nothing when a value cannot be held or a file in `unreadFiles`
// could not be read when the window was filled. Otherwise both INI files
// are committed together (see CommitFiles: both saved whole, or neither
// changed, one save of the tool's windows at a time), the keys written into
// each in their fixed order as the edits say: a key only another program
// changed since the window loaded keeps what it holds at the save.
// What a file holds as it is staged is read through the reader only where
// it is not the bytes the load read (see StoredValueNow).
// `observe`, if given, is told each point of the commit as it passes it.
SaveAnswer SaveSettings(const SettingsStore& store, const SettingEdits& edits,
                        const std::vector<std::string>& unreadFiles, const LoadedFiles& loaded = LoadedFiles(),
                        const SaveObserver& observe = nullptr);

// True when the file holds exactly the bytes the load read it from: the
// same bytes read the same.
bool HoldsAsLoaded(const std::optional<LoadedFile>& loaded, const FileNow& now);

// The value `key` of `edit` holds in the file as it is staged: the one the
// window loaded where it holds as loaded, else the value in the bytes it
// holds now, through the reader.
std::string StoredValueNow(const SettingEdit& edit, const std::optional<LoadedFile>& loaded, const FileNow& now,
                           const char* key);

}  // namespace sorelune
