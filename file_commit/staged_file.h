// One INI file through a commit: held, staged (copied, and the new values
// written into the copy through the profile writer), checked, put in place,
// and put back should a later file fail.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "file_commit/commit.h"
#include "file_commit/file_bytes.h"
#include "file_commit/file_system.h"
#include "file_commit/held_read.h"
#include "file_commit/journal_format.h"
#include "file_commit/profile_check.h"
#include "file_commit/save_method.h"
#include "file_commit/staged_state.h"

namespace sorelune {

// From its first read to its being put in place, the original is held open
// so that no other program writes it meanwhile; what it held then is what
// the copy is made from and checked against. The copy is removed unless it
// took the original's place, and space taken at the end of an original that
// is not written is given back. Each move below says the states it takes
// the file from and to (see StagedState); a file that has failed makes no
// more moves.
class RunFolder;

class StagedFile {
public:
    StagedFile(const FileSet& set, const std::string& file, bool virtualized, const std::wstring& tempFolder);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::string& file() const { return file_; }
    StagedState state() const { return state_; }
    SaveMethod method() const { return method_; }
    bool failed() const { return HasFailed(state_); }
    DWORD error() const { return error_; }
    // Where the ANSI reader sees the bytes it was staged from last (see
    // ReaderPathOfBefore).
    std::string ReaderPathOfKeys();

    // What the journal keeps of it, by reference: valid while it stays as it is.
    JournalPart Entry() const;

    // The last-write time the commit gives the file it puts in place (a
    // FILETIME, the same for every file of one commit); set before Stage.
    void MarkPutWith(std::uint64_t lastWrite) { mark_ = lastWrite; }

    // Opened: what the platform tells of the original, and the original held.
    void Open();

    // Opened or Stale -> Staged: a copy of what the original holds now,
    // with the keys `writes` asks for written into it, read back and checked.
    void Stage(const WritesFor& writes);

    // Staged -> Reserved, or Stale where the original changed since it was
    // staged from; for one to be written over, the space for its longer
    // content taken at its end, so that a full disk shows before any
    // original changes.
    void Reserve();

    // Reserved -> Staged: gives back what Reserve took. Any other state stays.
    void ReleaseReserve();

    // Stale -> Overtaken: another program changed it for too long.
    void GiveUpAsChanged();

    // Reserved -> Put for the rename method, the file held again at once and
    // read back; a rename that another program's open refuses, or a file
    // that another program wrote in that moment, takes the in-place method,
    // back to Opened with the original held, to be staged anew from what
    // it holds now.
    // `renamed` is called between the rename and the hold.
    void PutByRename(const std::function<void()>& renamed);

    // Reserved -> Put for the in-place method: the checked bytes over the
    // original. `afterPiece` is called after each piece.
    void WriteOver(const AfterPiece& afterPiece);

    // Put -> PutBack, after a later file failed: as it was before the
    // commit, the same way it was put in place.
    void PutBack();

    // Given up for `why`: Failed, or Damaged where the original is no longer
    // as it was.
    void Fail(DWORD why, StagedState as = StagedState::Failed);

private:
    void MoveTo(StagedState to);
    // After the rename: held, and Put where it holds the checked bytes.
    void HoldRenamed();
    // The original held against other writers, waiting out a program that
    // has it open for writing for a moment. False, failed, when it cannot be.
    bool Hold();
    // The copy beside the original where a rename may take it, else in the
    // temporary folder; then the method by which it is put in place.
    bool ChooseMethodAndCopy(DWORD* error);
    // A new file at `path` holding the original's bytes as read, with its attributes.
    bool MakeCopy(const std::wstring& path, DWORD* error);
    void RemoveCopy();
    // Where the copy or the original's bytes as read are in the run folder:
    // false, with a reason, once its name leads elsewhere. Asked before each
    // write of the profile writer there and after the check's reads.
    bool RunFolderHolds(DWORD* error);
    // The space reserved at its end released, with the time it had: false,
    // with the reason, where that fails.
    bool CutBack(DWORD* error);
    // Whether Reserve reserves space at its end.
    bool Extends() const { return method_ == SaveMethod::InPlace && checked_.size() > before_.size(); }
    // The bytes the copy is made from, where the platform's reader sees them:
    // a private copy, made when first asked for since they were read, or the
    // original itself where none can be made.
    std::wstring ReaderPathOfBefore();
    // On the disk, and reading back as written with everything else of the
    // original kept; the reason when not (0: the system gave none).
    bool Check(DWORD* error);

    const FileSet& set_;
    std::string file_;
    std::string originalAnsi_;
    std::wstring original_;
    std::wstring beside_;
    RunFolder* run_;  // where temp_ and pristinePath_ are; null where there is none
    std::wstring temp_;
    std::wstring pristinePath_;
    ReaderCopy pristine_;  // the original's bytes as read, for the reader
    // Where the reader sees the bytes read last, once asked for.
    std::optional<std::wstring> beforeReaderPath_;
    std::wstring staged_;  // the copy, where it was made; empty while there is none
    FileHandle guard_;
    StagedState state_ = StagedState::Opened;
    PlaceFacts facts_;
    SaveMethod method_ = SaveMethod::None;  // None until the first copy is made
    DWORD attributes_ = 0;
    std::uint64_t mark_ = 0;
    FileStamp was_;        // the original as the copy was made from it
    FileStamp put_;        // the file the checked bytes go into, with mark_
    std::string before_;   // the original as the copy was made from it
    std::string checked_;  // the copy as checked
    DWORD error_ = 0;
    std::vector<WrittenValue> written_;
    const std::vector<std::wstring>* listed_ = nullptr;  // the section as the reader lists `before_`, where known
};

}  // namespace sorelune
