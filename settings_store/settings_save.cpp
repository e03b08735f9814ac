// The save's flow: the turn, both files staged and checked, the room taken,
// then both put in place, or the first put back.
#include "settings_store/settings_save.h"

#include <algorithm>
#include <iterator>

#include "app/code_page.h"
#include "settings_store/file_facts.h"
#include "settings_store/held_read.h"
#include "settings_store/journal.h"
#include "settings_store/save_turn.h"
#include "settings_store/staged_file.h"

namespace sorelune {

namespace {

// How long another program's changes to a held file are waited out.
constexpr DWORD kChangesPatienceMs = 1000;

}  // namespace

SaveAnswer SaveSettings(const SettingsStore& store, const SettingEdits& edits,
                        const std::vector<std::string>& unreadFiles, const SaveObserver& observe) {
    SaveAnswer answer;
    for (const std::string& file : unreadFiles) answer.files.push_back({store.PathOf(file.c_str()), true, false, false, 0});
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (!edits[i].value) answer.unsavable.push_back(kSettings[i].id);
    }
    if (!answer.saved()) return answer;

    const SaveTurn turn(kSaveTurnPatienceMs);
    if (!turn.taken()) {
        for (const char* file : kIniFiles) answer.files.push_back({store.PathOf(file), false, false, true, 0});
        return answer;
    }
    const bool virtualized = IsVirtualized();
    const std::wstring temp = TempFolder();
    RecoverAndTidy(store, temp);
    // Declared before the files, so that it goes after them: their room given back first.
    Journal journal(Widen(store.PathOf("")), temp);
    StagedFile files[] = {{store, kIniFiles[0], virtualized, temp}, {store, kIniFiles[1], virtualized, temp}};
    const auto tell = [&](SavePoint point, const char* file) {
        if (observe) observe(point, file);
    };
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
    // The journal as the files now stand, on the disk before they change.
    const auto journalNow = [&](DWORD* error) {
        if (!journal.Write({files[0].Entry(), files[1].Entry()}, error)) return false;
        tell(SavePoint::JournalWritten, nullptr);
        return true;
    };
    const auto writeJournal = [&] {
        DWORD why = 0;
        if (journalNow(&why)) return true;
        for (const char* file : kIniFiles) answer.files.push_back({store.PathOf(file), false, false, false, why});
        return false;
    };
    // A save that ends without both files in place: the room goes back, and
    // the journal stays only where an original could not be made as it was.
    const auto giveUp = [&] {
        for (StagedFile& file : files) file.GiveBackRoom();
        if (std::any_of(std::begin(files), std::end(files), [](const StagedFile& f) { return f.damaged(); })) {
            journal.Keep();
        }
        note();
        return answer;
    };

    for (StagedFile& file : files) {
        file.Open();
        file.Stage(edits);
        note();
    }
    if (!answer.saved() || !writeJournal()) return answer;

    // Held as they are, the originals change only where a program ignores
    // that; then a file is staged again from what it holds, for a while.
    const Deadline deadline(kChangesPatienceMs);
    for (;;) {
        for (StagedFile& file : files) file.Reserve();
        note();
        if (!answer.saved()) return giveUp();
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
        if (!answer.saved() || !writeJournal()) return giveUp();
    }

    // Both copies hold, the room is taken and the journal is on the disk:
    // only now does an original change.
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const char* file = files[i].file();
        tell(SavePoint::BeforePutting, file);
        files[i].PutInPlace(edits, {[&] { tell(SavePoint::PiecePut, file); }, journalNow});
        if (!files[i].failed()) {
            tell(SavePoint::Put, file);
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) files[j].PutBack();
        return giveUp();
    }
    tell(SavePoint::BothPut, nullptr);
    return answer;  // the journal goes: that is the commit
}

}  // namespace sorelune
