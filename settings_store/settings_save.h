// Saving the seven settings: both INI files saved whole, or neither changed.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings_store/setting_keys.h"
#include "settings_store/settings_store.h"

namespace sorelune {

// A file that could not be saved, and why.
struct FileProblem {
    std::string path;
    // It could not be read when the window was filled: the window's values
    // for it are not the stored ones.
    bool unreadAtLoad = false;
    // Another program kept changing it while the save went on.
    bool changedMeanwhile = false;
    // What the system said went wrong, or 0 when it said nothing (a staged
    // copy that did not read back as written: a short write looks so).
    DWORD error = 0;
};

struct SaveAnswer {
    std::vector<FileProblem> files;      // each file once, in the order first met
    std::vector<SettingKey> unsavable;   // values with a character the code page cannot hold
    bool saved() const { return files.empty() && unsavable.empty(); }
};

// The seven values in the order of kSettings; an empty one holds a
// character the ANSI code page cannot hold.
using SettingValues = std::array<std::optional<std::string>, kSettingCount>;

// Writes nothing when a value cannot be held or a file in `unreadFiles`
// could not be read when the window was filled. Otherwise each file is
// shut against other writers, copied, the seven keys are written into the
// copies in their fixed order, and each copy is read back and checked
// against the bytes it was made from. Only when both hold (and the space
// for each file to be written over is taken) does either original change:
// renamed over where that loses nothing of the original, else written over
// in place. Should the second fail, the first is put back as it was.
// Staged copies never outlive the call; those of earlier runs that were
// ended in the middle of a save are removed first.
// `beforePutting`, if given, is called with each file's name just before
// that file is put in place: what happens to a file in that moment (a test
// locks it) is what putting the other one back is for.
SaveAnswer SaveSettings(const SettingsStore& store, const SettingValues& values,
                        const std::vector<std::string>& unreadFiles,
                        const std::function<void(const char* file)>& beforePutting = nullptr);

// The name a save stages `file` under, beside it or in the temporary
// folder, of this process only, so that two windows saving at once never
// meet and a copy left by a run that was ended can be told by its id.
// `kind` tells apart the files of one save: "" for the copy that is
// written, "-before" for the original's bytes as they were read.
std::string StagedNameOf(const char* file, const char* kind = "");

}  // namespace sorelune
