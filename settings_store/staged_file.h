// One INI file through a save: held, staged, checked, put in place, and put
// back should the other file fail.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/unique_handle.h"
#include "settings_store/file_bytes.h"
#include "settings_store/held_read.h"
#include "settings_store/journal_format.h"
#include "settings_store/profile_check.h"
#include "settings_store/save_way.h"
#include "settings_store/settings_store.h"
#include "settings_store/value_merge.h"

namespace sorelune {

// From its first read to its being put in place, the original is held open
// so that no other program writes it meanwhile; what it held then is what
// the copy is made from and checked against. The copy is removed unless it
// took the original's place, and space taken at the end of an original that
// is not written is given back.
class StagedFile {
public:
    StagedFile(const SettingsStore& store, const char* file, bool virtualized, const std::wstring& tempFolder);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const char* file() const { return file_; }
    bool failed() const { return failed_; }
    bool changed() const { return changed_; }
    DWORD error() const { return error_; }
    bool changedMeanwhile() const { return changedMeanwhile_; }
    // Room taken at its end that could not be given back, or a put-back
    // that failed: the original is not as it was, and only the journal knows.
    bool damaged() const { return extended_ || damaged_; }
    // What the journal keeps of it.
    JournalEntry Entry() const;

    // What the platform tells of the original, and the original held.
    void Open();

    // A copy of what the original holds now, with the file's keys written
    // into it in their fixed order where the edits say so (a key that only
    // another program changed keeps what it holds now), read back and checked.
    void Stage(const SettingEdits& edits);

    // The original still as it was staged from; for one to be written over,
    // the room for its longer content taken at its end, so that a full disk
    // shows before any original changes.
    void Reserve();

    // Gives back what Reserve took.
    void GiveBackRoom();

    void FailAsChanged();

    // What the save does around putting a file in place.
    struct PutHooks {
        AfterPiece afterPiece;  // after each piece written over it in place
        // After it was staged again from what it holds now (a rename that
        // was refused), before its original changes: false stops it, with
        // the reason.
        std::function<bool(DWORD* error)> restaged;
    };
    void PutInPlace(const SettingEdits& edits, const PutHooks& hooks);

    // After a later file failed: this one as it was before the save, the
    // same way it was put in place.
    void PutBack();

private:
    void Fail(DWORD why);
    // The original held against other writers, waiting out a program that
    // has it open for writing for a moment.
    void Hold();
    // The copy beside the original where a rename may take it, else in the
    // temporary folder; then the way it is put in place.
    void ChooseWayAndCopy();
    // A new file at `path` holding the original's bytes as read, with its attributes.
    bool MakeCopy(const std::wstring& path, DWORD* error);
    void RemoveCopy();
    // The bytes the copy is made from, where the platform's reader sees them:
    // a private copy, or the original itself where none can be made.
    std::wstring ReaderPathOfBefore() const;
    // On the disk, and reading back as written with everything else of the
    // original kept.
    void Check();

    const char* file_;
    std::string originalAnsi_;
    std::wstring original_;
    std::wstring beside_;
    std::wstring temp_;
    std::wstring pristinePath_;
    ReaderCopy pristine_;  // the original's bytes as read, for the reader
    std::wstring staged_;  // the copy, where it was made; empty while there is none
    UniqueHandle guard_;
    PlaceFacts facts_;
    PlaceWay way_ = PlaceWay::None;  // None until the first copy is made
    DWORD attributes_ = 0;
    std::string before_;   // the original as the copy was made from it
    std::string checked_;  // the copy as checked
    bool extended_ = false;
    bool placed_ = false;
    bool changed_ = false;
    bool changedMeanwhile_ = false;
    bool failed_ = false;
    bool damaged_ = false;
    DWORD error_ = 0;
    std::vector<WrittenValue> written_;
};

}  // namespace sorelune
