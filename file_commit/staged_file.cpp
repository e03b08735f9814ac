// A staged copy of one INI file: written through the platform's profile
// writer, checked through its reader, then put in place of the original by
// a rename or by writing the checked bytes over it.
#include "file_commit/staged_file.h"

#include <cassert>
#include <optional>
#include <utility>

#include "base/code_page.h"
#include "file_commit/file_bytes.h"
#include "file_commit/file_facts.h"
#include "file_commit/leftovers.h"
#include "file_commit/profile_value.h"
#include "file_commit/run_folder.h"

namespace sorelune {

namespace {

constexpr char kBeforeKind[] = "-before";

// How long another program's hold on a file is waited out before the save
// gives up on that file.
constexpr DWORD kHoldPatienceMs = 1000;

// The section names the reader lists in a file of `bytes`. No list is
// longer than the file, so the first buffer fits.
std::vector<std::wstring> SectionsOf(const std::wstring& path, const std::string& bytes) {
    if (bytes.empty()) return {};
    return ReadProfileSectionNames(path, bytes.size() + 16);
}

// The entries the reader lists in each of the sections `names`. Most
// sections are small and their buffers start so; that of `settings`, the
// one written, may hold a long value and starts at the file's size.
std::vector<std::pair<std::wstring, std::vector<std::wstring>>> EntriesOf(const std::wstring& path,
                                                                          const std::string& bytes,
                                                                          const std::vector<std::wstring>& names,
                                                                          const std::wstring& settings) {
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> entries;
    for (const std::wstring& name : names) {
        const std::size_t firstSize = SameName(name, settings) ? bytes.size() + 16 : 4096;
        entries.emplace_back(name, bytes.empty() ? std::vector<std::wstring>()
                                                 : ReadProfileSection(path, name.c_str(), firstSize));
    }
    return entries;
}

}  // namespace

StagedFile::StagedFile(const FileSet& set, const std::string& file, bool virtualized, const std::wstring& tempFolder)
    : set_(set),
      file_(file),
      originalAnsi_(set.PathOf(file)),
      original_(Widen(originalAnsi_)),
      beside_(Widen(set.PathOf(StagedNameOf(file.c_str())))),
      // Both in the run's own folder, where no other program makes a name;
      // none where the run has no such folder.
      run_(tempFolder.empty() ? nullptr : OwnRunFolder()),
      temp_(run_ ? run_->path() + Widen(StagedNameOf(file.c_str())) : std::wstring()),
      pristinePath_(run_ ? run_->path() + Widen(StagedNameOf(file.c_str(), kBeforeKind)) : std::wstring()) {
    facts_.virtualized = virtualized;
}

StagedFile::~StagedFile() {
    ReleaseReserve();
    const bool renamedIn = (state_ == StagedState::Put || state_ == StagedState::PutBack) && method_ == SaveMethod::Rename;
    if (!renamedIn) RemoveCopy();
}

void StagedFile::Open() {
    const DWORD attributes = Files().GetFileAttributesW(original_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD why = GetLastError();
        if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) Fail(why);
        return;  // none there: the copy is moved in
    }
    // Neither a folder nor a read-only file takes a save.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return Fail(ERROR_ACCESS_DENIED);
    facts_.originalExists = true;
    facts_.reparsePoint = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    attributes_ = attributes;
    if (!Hold()) return;
    const std::optional<HandleFacts> held = FactsOfHandle(guard_.get());
    if (!held) return Fail(GetLastError());
    facts_.links = held->links;
}

void StagedFile::Stage(const WritesFor& writes) {
    if (failed()) return;
    DWORD why = 0;
    before_.clear();
    if (facts_.originalExists && !ReadAllFrom(guard_.get(), &before_, &why)) return Fail(why);
    if (facts_.originalExists) was_ = StampOfHandle(guard_.get(), Widen(set_.folder));
    const bool copied = method_ == SaveMethod::None ? ChooseMethodAndCopy(&why) : MakeCopy(staged_, &why);
    if (!copied) return Fail(why);
    // What each key holds now, read from the very bytes the copy is made of.
    // Without a private copy the reader reads the original, as it can.
    beforeReaderPath_.reset();
    const FileNow now(facts_.originalExists, before_, this, set_.section);
    written_.clear();
    const FileWrites wanted = writes(file_, now);
    listed_ = wanted.listed;
    for (const ProfileWrite& write : wanted.writes) {
        if (!RunFolderHolds(&why) ||
            !WriteProfileValue(staged_, set_.section.c_str(), write.key.c_str(), write.value, &why)) {
            return Fail(why);
        }
        written_.push_back({Widen(write.key), Widen(write.value)});
    }
    if (!Check(&why) || !RunFolderHolds(&why)) return Fail(why);
    MoveTo(StagedState::Staged);
}

void StagedFile::Reserve() {
    if (failed()) return;
    if (!facts_.originalExists) return MoveTo(StagedState::Reserved);
    std::string now;
    DWORD why = 0;
    if (!ReadAllFrom(guard_.get(), &now, &why)) return Fail(why);
    if (now != before_) return MoveTo(StagedState::Stale);
    if (Extends() && !(WriteAllAt(guard_.get(), before_.size(), checked_.data() + before_.size(),
                                  checked_.size() - before_.size(), &why) &&
                       Flush(guard_.get(), &why))) {
        DWORD ignored = 0;
        return Fail(why, CutBack(&ignored) ? StagedState::Failed : StagedState::Damaged);
    }
    MoveTo(StagedState::Reserved);
}

bool StagedFile::CutBack(DWORD* error) {
    // With the time it had, the original is again exactly as it was found.
    return CutAt(guard_.get(), before_.size(), error) &&
           (was_.lastWrite == 0 || SetLastWrite(guard_.get(), was_.lastWrite, error)) && Flush(guard_.get(), error);
}

void StagedFile::ReleaseReserve() {
    if (state_ != StagedState::Reserved) return;
    DWORD why = 0;
    if (Extends() && !CutBack(&why)) return Fail(why, StagedState::Damaged);
    MoveTo(StagedState::Staged);
}

void StagedFile::GiveUpAsChanged() {
    if (state_ == StagedState::Stale) MoveTo(StagedState::Overtaken);
}

JournalPart StagedFile::Entry() const {
    return {&file_, facts_.originalExists, method_, &before_, &checked_, was_, put_};
}

void StagedFile::PutByRename(const std::function<void()>& renamed) {
    if (failed()) return;
    assert(method_ == SaveMethod::Rename);
    guard_.reset();  // a file held open cannot be renamed over
    // One rename, atomic on the same volume. The copy already has the
    // original's access and attributes; a file that did not exist is
    // moved in, never over one made meanwhile.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (facts_.originalExists ? MOVEFILE_REPLACE_EXISTING : 0);
    if (Files().MoveFileExW(staged_.c_str(), original_.c_str(), flags)) {
        if (renamed) renamed();
        return HoldRenamed();
    }
    const DWORD why = GetLastError();
    if (!facts_.originalExists) return Fail(why);
    // Another program has it open, or opened it in that moment: it is
    // written in place, from what it holds then, so that nothing it wrote
    // is lost.
    method_ = SaveMethod::InPlace;
    MoveTo(StagedState::Opened);
    (void)Hold();  // failed, where it cannot be held again
}

void StagedFile::HoldRenamed() {
    // A program that read the original before the rename and writes right
    // after it (the platform's profile writer reads, then writes) would put
    // the old values back unseen. Held now, its write fails; one that came
    // first shows, and the file is staged again from what it holds.
    if (!facts_.originalExists) return MoveTo(StagedState::Put);  // moved in: no one had read it
    DWORD why = 0;
    guard_ = OpenShutToWriters(original_, GENERIC_READ | GENERIC_WRITE, kHoldPatienceMs, &why);
    std::string now;
    if (!guard_ || !ReadAllFrom(guard_.get(), &now, &why) || now == checked_) return MoveTo(StagedState::Put);
    method_ = SaveMethod::InPlace;
    MoveTo(StagedState::Opened);
}

void StagedFile::WriteOver(const AfterPiece& afterPiece) {
    if (failed()) return;
    assert(method_ == SaveMethod::InPlace);
    // Over the space Reserve reserved: no write here needs more of the disk.
    DWORD why = 0;
    bool written = WriteWhole(guard_.get(), checked_, &why, afterPiece, mark_);
    std::string back;
    if (written && !ReadAllFrom(guard_.get(), &back, &why)) written = false;
    if (written && back != checked_) {
        written = false;
        why = 0;  // read back whole, but not as written: the system said nothing
    }
    if (written) return MoveTo(StagedState::Put);
    DWORD ignored = 0;
    Fail(why, WriteWhole(guard_.get(), before_, &ignored, nullptr, was_.lastWrite) ? StagedState::Failed
                                                                                    : StagedState::Damaged);
}

void StagedFile::PutBack() {
    if (state_ != StagedState::Put) return;
    DWORD why = 0;
    if (method_ == SaveMethod::InPlace) {
        if (!WriteWhole(guard_.get(), before_, &why, nullptr, was_.lastWrite)) return Fail(why, StagedState::Damaged);
        return MoveTo(StagedState::PutBack);
    }
    guard_.reset();  // held since the rename; a file held open is neither removed nor renamed over
    if (!facts_.originalExists) {
        if (!Files().DeleteFileW(original_.c_str())) return Fail(GetLastError(), StagedState::Damaged);
    } else if (!MakeCopy(beside_, &why) || !Files().MoveFileExW(beside_.c_str(), original_.c_str(),
                                                                MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING)) {
        // Renamed: a fresh copy of the original's bytes is renamed back.
        if (why == 0) why = GetLastError();
        return Fail(why, StagedState::Damaged);
    }
    MoveTo(StagedState::PutBack);
}

void StagedFile::Fail(DWORD why, StagedState as) {
    if (failed()) return;
    error_ = why;
    MoveTo(as);
}

void StagedFile::MoveTo(StagedState to) {
    assert(MayMove(state_, to) && "a staged file made a move its state does not allow");
    state_ = to;
}

bool StagedFile::Hold() {
    if (guard_) return true;
    DWORD why = 0;
    guard_ = OpenShutToWriters(original_, GENERIC_READ | GENERIC_WRITE, kHoldPatienceMs, &why);
    if (!guard_) Fail(why);
    return !failed();
}

bool StagedFile::ChooseMethodAndCopy(DWORD* error) {
    *error = ERROR_ACCESS_DENIED;
    if (RenameMayServe(facts_) && MakeCopy(beside_, error)) {
        facts_.copyBeside = true;
        facts_.sameAccess = facts_.originalExists && SameAccess(AccessOf(original_), AccessOf(beside_));
    }
    method_ = ChooseSaveMethod(facts_);
    if (method_ == SaveMethod::None) return false;
    if (facts_.copyBeside) return true;
    RemoveCopy();  // a copy beside that was begun and could not be finished
    return !temp_.empty() && MakeCopy(temp_, error);
}

bool StagedFile::MakeCopy(const std::wstring& path, DWORD* error) {
    const DWORD kept = attributes_ & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    staged_ = path;  // removed again with whatever came of it
    return WriteNewFile(path, before_, kept, error);
}

bool StagedFile::RunFolderHolds(DWORD* error) {
    if (!run_ || (staged_ != temp_ && !pristine_.made()) || run_->StillOurs()) return true;
    *error = ERROR_ACCESS_DENIED;  // the name leads elsewhere now: nothing read or written there counts
    return false;
}

void StagedFile::RemoveCopy() {
    if (staged_.empty()) return;
    RemoveFile(staged_);
    staged_.clear();
}

std::string StagedFile::ReaderPathOfKeys() {
    (void)ReaderPathOfBefore();
    const std::optional<std::string> narrowCopy =
        pristine_.made() ? NarrowExactly(pristine_.path()) : std::optional<std::string>();
    return narrowCopy ? *narrowCopy : originalAnsi_;  // the ANSI reader takes an ANSI path
}

std::wstring StagedFile::ReaderPathOfBefore() {
    if (!beforeReaderPath_) {
        if (facts_.originalExists) (void)pristine_.Make(pristinePath_, before_);
        beforeReaderPath_ = pristine_.made() ? pristine_.path() : original_;  // made only of an original that exists
    }
    return *beforeReaderPath_;
}

bool StagedFile::Check(DWORD* error) {
    {
        FileHandle file(Files().CreateFileW(staged_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // A copy that is renamed in carries the commit's mark into place.
        const bool renamed = method_ == SaveMethod::Rename;
        if (!file) {
            *error = GetLastError();
            return false;
        }
        if ((renamed && !SetLastWrite(file.get(), mark_, error)) || !Flush(file.get(), error)) return false;
        put_ = renamed ? StampOfHandle(file.get(), Widen(set_.folder)) : was_;
        put_.lastWrite = mark_;
    }
    if (!ReadAll(staged_, &checked_, error)) return false;
    const std::string& before = before_;
    const std::string& after = checked_;

    // A short write that the writer took for a whole one shows here, and
    // only here: the system gave no reason for it (a disk that filled up
    // writes what fits and calls it done), so none is reported.
    // The reader sees the original's bytes as read in a file of their own:
    // the original itself is held, and another program's reader may not
    // share that.
    *error = 0;

    const std::wstring beforeText = DecodeProfileText(before);
    const std::wstring afterText = DecodeProfileText(after);
    if (!EndsWhole(beforeText, afterText)) return false;
    // The reader passes over the whole file for each section it is asked
    // for: where only the written section differs line for line, it is the
    // only one to read. Otherwise every section is.
    const std::wstring section = Widen(set_.section);  // lower case, as DistinctSections folds names
    std::vector<std::wstring> names = {section};
    LineVerdict lines = TestLines(beforeText, afterText, section);
    if (!lines.onlyInSection) {
        const std::vector<std::wstring> sections = SectionsOf(staged_, after);
        if (!KeepsTheSections(SectionsOf(ReaderPathOfBefore(), before), sections, section)) return false;
        names = DistinctSections(sections);
    }
    ProfileView original, copy;
    if (listed_ && names.size() == 1) {
        original.entries = {{section, *listed_}};  // read from these very bytes already
    } else {
        original.entries = EntriesOf(ReaderPathOfBefore(), before, names, section);
    }
    copy.entries = EntriesOf(staged_, after, names, section);
    original.comments = std::move(lines.originalComments);
    copy.comments = std::move(lines.stagedComments);
    return KeepsTheEntries(original, copy, section, written_);
}

}  // namespace sorelune
