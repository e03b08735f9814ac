// Saving the seven settings: both INI files saved whole, or neither changed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "settings_store/leftovers.h"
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
// could not be read when the window was filled. Otherwise it waits for a
// save of another window of the tool to end (the saves of one logon session
// go one at a time), each file is shut against other writers and copied,
// the keys are written into the copies in their fixed order as the edits
// say (a key only another program changed since the window loaded keeps
// what it holds now), and each copy is read back and checked against the
// bytes it was made from. Only when both hold (and the space
// for each file to be written over is taken) does either original change:
// renamed over where that loses nothing of the original, else written over
// in place. Should the second fail, the first is put back as it was.
// Staged copies never outlive the call; those of earlier runs that were
// ended in the middle of a save are removed first.
// Before either original changes, a journal of the save is written and
// flushed (see Journal); it goes once both are in place, or the first is
// put back. Saves that an earlier run left cut off are recovered first.
// `observe`, if given, is told each point of the save as it passes it: what
// happens to a file in that moment (a test locks it, or ends the process)
// is what putting the other one back, and the journal, are for.
enum class SavePoint {
    JournalWritten,  // the journal is on the disk; no original has changed since it was
    BeforePutting,   // `file` is about to be put in place
    PiecePut,        // a piece of `file` was written over it in place, and more follows
    Put,             // `file` is in place
    BothPut,         // both are in place; the journal is still there
};
using SaveObserver = std::function<void(SavePoint point, const char* file)>;

SaveAnswer SaveSettings(const SettingsStore& store, const SettingEdits& edits,
                        const std::vector<std::string>& unreadFiles, const SaveObserver& observe = nullptr);

}  // namespace sorelune
