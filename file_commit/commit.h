// Changing a set of INI files together: each saved whole, or none changed.
//
// This layer knows INI files and the platform's profile functions, and
// nothing of what the keys in them mean: it is handed, for each file, the
// keys to write into it, and it makes them take effect in every file or in
// none. What the values are is decided above it.
//
// How a commit goes (CommitFiles): the save lock is taken; saves that a run left
// cut off are recovered; each file is held, copied, written through the
// profile writer and checked through the reader; the journal is written;
// journals that recovery could not judge go; the space is reserved; then each
// file is put in place, and should one fail, those before it are put back.
// The rules that make this safe:
//
// 1. Nothing of an original changes before a journal that can undo it is on
//    the disk. The journal (Journal::Write) is written to a file of its
//    own, flushed and renamed into place, so a journal that is there is
//    whole; CommitFiles writes it after both files are checked and before
//    Reserve, and again after a file is staged anew (a refused rename)
//    before that file changes.
// 2. The space is reserved before the first byte. Reserve makes each original
//    that is written over in place as long as its new content (the first
//    change of an original, rule 1 before it) and checks that neither
//    changed since it was staged, for both files before either is put;
//    so a full disk shows while both originals still hold their bytes,
//    and writing over them needs no more of the disk.
// 3. The journal goes only when no file is left in between: every file in
//    place and flushed (the rename with MOVEFILE_WRITE_THROUGH, the
//    in-place write by WriteWhole), which is the commit; or every file as
//    it was, its reserved space released (StagedFile::ReleaseReserve) and those put
//    in place put back (StagedFile::PutBack). Where a file could not be
//    made as it was (StagedState::Damaged), the journal stays
//    (Journal::Keep) for the next start or commit to recover from.
// 4. Recovery (RecoverAndTidy, on the rules of recovery_rules.h) acts only
//    on journals whose process no longer runs the tool, and never leaves
//    the files on different sides. A file in a state that the cut-off
//    commit can leave (IsCutOffState: ended in the middle of a write, or
//    torn at any sectors by a power cut) is put back to its bytes before it,
//    or removed where the commit made it; where another program has since
//    written a file, that file is left and its keys, through the reader,
//    tell its side: the new values take the others forward to their bytes
//    after, the old ones back. A file that another program wrote from the
//    commit's half-written bytes (TornOrigins) is no answer: it is put back
//    to its bytes before with that program's keys written again, under a
//    journal of that repair written first (Recover), and the others go
//    back with it; where that cannot be told for certain (several states,
//    or a line only a write torn at a sector leaves: HoldsTornLine),
//    nothing moves and the journal stays: it never goes while a file holds
//    bytes of neither side. Where every file holds the commit's new
//    bytes, only the journal goes; where no side can be told, nothing
//    moves and the journal stays. A journal that is not whole never writes
//    over a file: it only goes.
// 5. Each original is held from StagedFile::Open until the commit ends
//    (released just for a rename, and the renamed file held again and read
//    back at once, so that a write of the old bytes that another program
//    read before the rename fails or shows): opened sharing
//    reading only (OpenShutToWriters), so no other program writes it while
//    every program can still read it; a writer is waited out for about a
//    second. Recovery holds each file the same way while it reads and puts
//    it back. The save lock (SaveLock), one commit at a time in a logon
//    session, is held for the whole commit, recovery included.
// 6. A file goes in by rename only where that loses nothing of it
//    (ChooseSaveMethod: one name, no link, not virtualized, a copy beside it that
//    already has its owner and DACL); a rename that another program's open
//    refuses, or whose file another program wrote before it was held again,
//    falls back to the in-place method, staged again from what the file holds
//    then. Everywhere else the checked bytes are written over
//    the original in place, the copy living in the run's own folder in the
//    temporary folder.
// 7. A later commit supersedes a journal that could not be judged. Once a
//    commit's own journal is on the disk, taking the files as they are then
//    for its bytes before, a journal that recovery left (no side could be
//    told) says nothing true of them: it is removed under the save lock
//    (Supersede, from CommitFiles) before any original changes, and a
//    commit that cannot remove it changes nothing. A cut-off of the new
//    commit is then recovered from its own journal alone.
// 8. A journal applies only to its own folder and its own history. It
//    records the final path of the files' folder, each original's identity
//    and last-write time as staged from, and the file its bytes after go
//    into; every file a commit puts gets the commit's own last-write time
//    (StagedFile::MarkPutWith), and a file put back gets the time it had
//    (StagedFile::PutBack, HeldFiles::PutBack). Recovery (IsOld, IsNew,
//    IsCutOff) moves only a file that is one of those files as the commit
//    left it; the same bytes in another file or with another time were
//    written since, by another program or a later commit, and are never
//    moved. So a journal of another folder, or one put back after its
//    commit ended, never undoes what came after it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace sorelune {

// The files a commit changes together: each a name in `folder` (with its
// closing backslash), all written in one section, named in lower case.
struct FileSet {
    std::string folder;
    std::vector<std::string> files;  // in the order they are staged and put in place
    std::string section;

    std::string PathOf(const std::string& file) const { return folder + file; }
};

// A key and the value to write under it, in the set's section.
struct ProfileWrite {
    std::string key;
    std::string value;
};

class StagedFile;

// What a file holds at the moment its copy is made from it.
class FileNow {
public:
    // The reader sees those bytes at `readerPath`.
    FileNow(bool exists, const std::string& bytes, std::string readerPath, const std::string& section)
        : exists_(exists), bytes_(bytes), readerPath_(std::move(readerPath)), section_(section) {}
    // The reader sees them where `staged` shows them when first asked for a
    // key: a copy of them is made only where one is needed.
    FileNow(bool exists, const std::string& bytes, StagedFile* staged, const std::string& section)
        : exists_(exists), bytes_(bytes), staged_(staged), section_(section) {}

    bool exists() const { return exists_; }
    const std::string& bytes() const { return bytes_; }  // empty where there is no file
    // The value of `key` in exactly those bytes, through the platform's
    // reader; empty where there is no file.
    std::string Read(const char* key) const;

private:
    bool exists_;
    const std::string& bytes_;
    std::string readerPath_;
    StagedFile* staged_ = nullptr;
    const std::string& section_;
};

// What to do with one file's copy, given what the file holds now.
struct FileWrites {
    std::vector<ProfileWrite> writes;  // in the order they are written
    // The entries the platform's reader lists in the set's section of
    // exactly the bytes the file holds now, where the caller read them from
    // the same bytes already (valid for the whole commit): the check takes
    // them instead of reading them again. Nothing: the check reads them.
    const std::vector<std::wstring>* listed = nullptr;
};

// Asked again whenever the file is staged again.
using WritesFor = std::function<FileWrites(const std::string& file, const FileNow& now)>;

// The points a commit passes, for a test to act at (lock a file, end the
// process): what happens then is what putting back, and the journal, are for.
enum class SavePoint {
    JournalWritten,  // the journal is on the disk; no original has changed since it was
    BeforePutting,   // `file` is about to be put in place
    Renamed,         // `file` was renamed into place, and is not held again yet
    PiecePut,        // a piece of `file` was written over it in place, and more follows
    Put,             // `file` is in place
    BothPut,         // every file is in place; the journal is still there
};
using SaveObserver = std::function<void(SavePoint point, const char* file)>;

// A file that could not be committed, and why.
struct CommitRefusal {
    std::string file;
    bool changedMeanwhile = false;  // another program kept changing it while the commit went on
    bool otherSave = false;         // another commit went on for longer than this one waits
    // What the system said went wrong, or 0 when it said nothing (a staged
    // copy that did not read back as written: a short write looks so).
    DWORD error = 0;
};

// Every file of `set` holds what `writes` asks of it, with everything else
// it held kept, or none changed (rules above). Empty when all are in place;
// else each refused file once, in the order first met.
std::vector<CommitRefusal> CommitFiles(const FileSet& set, const WritesFor& writes,
                                       const SaveObserver& observe = nullptr);

}  // namespace sorelune
