// A confirm's save: the values decided from the edits and what each file
// holds, then both files committed together.
#include "settings_store/settings_save.h"

#include <iterator>
#include <optional>

namespace sorelune {

bool HoldsAsLoaded(const std::optional<LoadedFile>& loaded, const FileNow& now) {
    return loaded && now.exists() && now.bytes() == loaded->bytes;
}

std::string StoredValueNow(const SettingEdit& edit, const std::optional<LoadedFile>& loaded, const FileNow& now,
                           const char* key) {
    return HoldsAsLoaded(loaded, now) ? edit.storedAtLoad : now.Read(key);
}

SaveAnswer SaveSettings(const SettingsStore& store, const SettingEdits& edits,
                        const std::vector<std::string>& unreadFiles, const LoadedFiles& loaded,
                        const SaveObserver& observe) {
    SaveAnswer answer;
    for (const std::string& file : unreadFiles) answer.files.push_back({store.PathOf(file.c_str()), true, false, false, 0});
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (!edits[i].value) answer.unsavable.push_back(kSettings[i].id);
    }
    if (!answer.saved()) return answer;

    // Each file's keys in their fixed order, from what it holds as it is staged.
    const auto writes = [&](const std::string& file, const FileNow& now) {
        std::size_t index = 0;
        while (index + 1 < std::size(kIniFiles) && file != kIniFiles[index]) ++index;
        FileWrites wanted;
        // What the load's reader listed of the same bytes, the check need not read again.
        if (HoldsAsLoaded(loaded[index], now)) wanted.listed = &loaded[index]->listed;
        for (std::size_t i = 0; i < kSettingCount; ++i) {
            if (file != kSettings[i].file) continue;
            const std::string storedNow = StoredValueNow(edits[i], loaded[index], now, kSettings[i].key);
            const std::optional<std::string> value = ValueToWrite(edits[i], storedNow);
            if (value) wanted.writes.push_back({kSettings[i].key, *value});  // else it keeps what it holds now
        }
        return wanted;
    };
    for (const CommitRefusal& refusal : CommitFiles(store.Files(), writes, observe)) {
        answer.files.push_back(
            {store.PathOf(refusal.file.c_str()), false, refusal.changedMeanwhile, refusal.otherSave, refusal.error});
    }
    return answer;
}

}  // namespace sorelune
