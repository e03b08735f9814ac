// Reading the seven stored values for the window, each file from its bytes
// as of one moment.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "settings_store/setting_keys.h"
#include "settings_store/settings_store.h"
#include "settings_store/value_merge.h"

namespace sorelune {

struct StoredSettings {
    std::array<std::string, kSettingCount> values;  // in the order of kSettings
    // INI files that exist but could not be read: their values above are
    // not the stored ones.
    std::vector<std::string> unreadFiles;
    // What the values above were read from, for a save to tell whether a
    // file still holds it (see StoredValueNow).
    LoadedFiles files;
};

// Each file's bytes are read whole at a moment when no other program has it
// open for writing (a writer is waited out for up to about two seconds),
// and its values are taken from exactly those bytes through the platform's
// reader, so that a file the main program is rewriting never shows empty or
// half written: one listing of [settings] per file, and a lookup of each
// key the listing does not tell for certain (ValueFromListing), in
// kLoadOrder. A file kept open for writing past the wait is read as it
// is, key by key. Saves that a run of the tool left
// cut off are recovered first, so that the window shows the files as they
// were before such a save (see RecoverAndTidy).
StoredSettings LoadStoredSettings(const SettingsStore& store);

}  // namespace sorelune
