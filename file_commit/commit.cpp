// The commit's flow: the save lock, every file staged and checked, the journal,
// the space reserved, then each put in place, or those before put back.
#include "file_commit/commit.h"

#include <algorithm>
#include <memory>

#include "base/code_page.h"
#include "file_commit/file_facts.h"
#include "file_commit/found_file.h"
#include "file_commit/held_read.h"
#include "file_commit/journal.h"
#include "file_commit/profile_value.h"
#include "file_commit/recovery.h"
#include "file_commit/save_lock.h"
#include "file_commit/staged_file.h"

namespace sorelune {

namespace {

// How long another program's changes to a held file are waited out.
constexpr DWORD kChangesPatienceMs = 1000;

using StagedFiles = std::vector<std::unique_ptr<StagedFile>>;

bool AnyIs(const StagedFiles& files, StagedState state) {
    return std::any_of(files.begin(), files.end(), [&](const auto& f) { return f->state() == state; });
}

}  // namespace

std::string FileNow::Read(const char* key) const {
    if (!exists_) return std::string();
    return ReadProfileValue(staged_ ? staged_->ReaderPathOfKeys() : readerPath_, section_.c_str(), key);
}

std::vector<CommitRefusal> CommitFiles(const FileSet& set, const WritesFor& writes, const SaveObserver& observe) {
    std::vector<CommitRefusal> refused;
    const SaveLock lock(kSaveLockPatienceMs);
    if (!lock.taken()) {
        for (const std::string& file : set.files) refused.push_back({file, false, true, 0});
        return refused;
    }
    const bool virtualized = IsVirtualized();
    const std::wstring temp = TempFolder();
    const std::vector<LeftJournal> stuck = RecoverAndTidy(set, temp);
    const std::wstring filesFolder = FinalPathOfFolder(Widen(set.folder));
    // Every file this commit puts gets this last-write time, and its journal says so.
    const std::uint64_t mark = NowAsFileTime();
    // Declared before the files, so that it goes after them: their reserved space released first.
    Journal journal(Widen(set.folder), temp);
    StagedFiles files;
    for (const std::string& file : set.files) {
        files.push_back(std::make_unique<StagedFile>(set, file, virtualized, temp));
        files.back()->MarkPutWith(mark);
    }
    const auto tell = [&](SavePoint point, const char* file) {
        if (observe) observe(point, file);
    };
    const auto note = [&] {
        for (const auto& file : files) {
            const bool noted = std::any_of(refused.begin(), refused.end(),
                                           [&](const CommitRefusal& r) { return r.file == file->file(); });
            if (file->failed() && !noted) {
                refused.push_back({file->file(), file->state() == StagedState::Overtaken, false, file->error()});
            }
        }
        return refused.empty();
    };
    // The journal as the files now stand, on the disk before they change.
    const auto journalNow = [&](DWORD* error) {
        std::vector<JournalPart> entries;
        for (const auto& file : files) entries.push_back(file->Entry());
        if (!journal.Write(filesFolder, entries, error)) return false;
        tell(SavePoint::JournalWritten, nullptr);
        return true;
    };
    const auto writeJournal = [&] {
        DWORD why = 0;
        if (journalNow(&why)) return true;
        for (const std::string& file : set.files) refused.push_back({file, false, false, why});
        return false;
    };
    // A commit that ends without every file in place: the reserved space is released,
    // and the journal stays only where an original could not be made as it was.
    const auto giveUp = [&] {
        for (auto& file : files) file->ReleaseReserve();
        if (AnyIs(files, StagedState::Damaged)) journal.Keep();
        note();
        return refused;
    };

    for (auto& file : files) {
        file->Open();
        file->Stage(writes);
    }
    if (!note() || !writeJournal()) return refused;
    // This commit's journal now takes the files as they are: a journal that
    // recovery could not judge goes before any original changes.
    for (const LeftJournal& left : stuck) {
        DWORD why = 0;
        if (Supersede(left, &why)) continue;
        for (const std::string& file : set.files) refused.push_back({file, false, false, why});
        return refused;
    }

    // Held as they are, the originals change only where a program ignores
    // that; then a file is staged again from what it holds, for a while.
    const Deadline deadline(kChangesPatienceMs);
    for (;;) {
        for (auto& file : files) file->Reserve();
        if (!note()) return giveUp();
        if (!AnyIs(files, StagedState::Stale)) break;
        for (auto& file : files) file->ReleaseReserve();
        for (auto& file : files) {
            if (file->state() != StagedState::Stale) continue;
            if (deadline.Passed()) {
                file->GiveUpAsChanged();
            } else {
                file->Stage(writes);
            }
        }
        if (!note() || !writeJournal()) return giveUp();
    }

    // Every copy holds, the space is reserved and the journal is on the disk:
    // only now does an original change.
    for (std::size_t i = 0; i < files.size(); ++i) {
        StagedFile& file = *files[i];
        const char* name = file.file().c_str();
        tell(SavePoint::BeforePutting, name);
        if (file.method() == SaveMethod::Rename) file.PutByRename([&] { tell(SavePoint::Renamed, name); });
        if (file.state() == StagedState::Opened) {
            // The rename was refused, or another program wrote the file
            // right after it: staged again from what it holds now,
            // and journaled so, before it is written in place.
            file.Stage(writes);
            DWORD journaled = 0;
            if (!file.failed() && !journalNow(&journaled)) file.Fail(journaled);
            file.Reserve();
            file.GiveUpAsChanged();
        }
        if (file.state() == StagedState::Reserved) file.WriteOver([&] { tell(SavePoint::PiecePut, name); });
        if (!file.failed()) {
            tell(SavePoint::Put, name);
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) files[j]->PutBack();
        return giveUp();
    }
    tell(SavePoint::BothPut, nullptr);
    return refused;  // the journal goes: that is the commit
}

}  // namespace sorelune
