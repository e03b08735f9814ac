// The save's flow: the turn, both files staged and checked, the room taken,
// then both put in place, or the first put back.
#include "settings_store/settings_save.h"

#include <algorithm>
#include <iterator>

#include "app/code_page.h"
#include "settings_store/file_facts.h"
#include "settings_store/held_read.h"
#include "settings_store/save_turn.h"
#include "settings_store/staged_file.h"

namespace sorelune {

namespace {

// How long another window's save is waited for: longer than any save of
// files the main program keeps.
constexpr DWORD kTurnPatienceMs = 10000;
// How long another program's changes to a held file are waited out.
constexpr DWORD kChangesPatienceMs = 1000;

}  // namespace

SaveAnswer SaveSettings(const SettingsStore& store, const SettingEdits& edits,
                        const std::vector<std::string>& unreadFiles,
                        const std::function<void(const char* file)>& beforePutting) {
    SaveAnswer answer;
    for (const std::string& file : unreadFiles) answer.files.push_back({store.PathOf(file.c_str()), true, false, false, 0});
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (!edits[i].value) answer.unsavable.push_back(kSettings[i].id);
    }
    if (!answer.saved()) return answer;

    const SaveTurn turn(kTurnPatienceMs);
    if (!turn.taken()) {
        for (const char* file : kIniFiles) answer.files.push_back({store.PathOf(file), false, false, true, 0});
        return answer;
    }
    const bool virtualized = IsVirtualized();
    const std::wstring temp = TempFolder();
    const std::wstring folder = Widen(store.PathOf(""));
    for (const char* file : kIniFiles) {
        RemoveLeftovers(folder, file);
        RemoveLeftovers(temp, file);
    }
    StagedFile files[] = {{store, kIniFiles[0], virtualized, temp}, {store, kIniFiles[1], virtualized, temp}};
    const auto note = [&] {
        for (const StagedFile& file : files) {
            const std::string path = store.PathOf(file.file());
            const bool noted = std::any_of(answer.files.begin(), answer.files.end(),
                                           [&](const FileProblem& problem) { return problem.path == path; });
            if (file.failed() && !noted) {
                answer.files.push_back({path, false, file.changedMeanwhile(), false, file.error()});
            }
        }
    };

    for (StagedFile& file : files) {
        file.Open();
        file.Stage(edits);
        note();
    }
    if (!answer.saved()) return answer;

    // Held as they are, the originals change only where a program ignores
    // that; then a file is staged again from what it holds, for a while.
    const Deadline deadline(kChangesPatienceMs);
    for (;;) {
        for (StagedFile& file : files) file.Reserve();
        note();
        if (!answer.saved()) return answer;
        if (std::none_of(std::begin(files), std::end(files), [](const StagedFile& f) { return f.changed(); })) break;
        for (StagedFile& file : files) file.GiveBackRoom();
        for (StagedFile& file : files) {
            if (!file.changed()) continue;
            if (deadline.Passed()) {
                file.FailAsChanged();
            } else {
                file.Stage(edits);
            }
        }
        note();
        if (!answer.saved()) return answer;
    }

    // Both copies hold and the room is taken: only now does an original change.
    for (std::size_t i = 0; i < std::size(files); ++i) {
        if (beforePutting) beforePutting(files[i].file());
        files[i].PutInPlace(edits);
        if (!files[i].failed()) continue;
        for (std::size_t j = 0; j < i; ++j) files[j].PutBack();
        note();
        return answer;
    }
    return answer;
}

}  // namespace sorelune
