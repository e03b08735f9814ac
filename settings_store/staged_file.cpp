// A staged copy of one INI file: written through the platform's profile
// writer, checked through its reader, then put in place of the original by
// a rename or by writing the checked bytes over it.
#include "settings_store/staged_file.h"

#include <cstring>
#include <optional>
#include <utility>

#include "app/code_page.h"
#include "app/growing_read.h"
#include "settings_store/file_bytes.h"
#include "settings_store/file_facts.h"
#include "settings_store/leftovers.h"

namespace sorelune {

namespace {

constexpr char kBeforeKind[] = "-before";

// How long another program's hold on a file is waited out before the save
// gives up on that file.
constexpr DWORD kHoldPatienceMs = 1000;

// A list of names from a profile call that returns size - 2 when cut.
std::wstring ReadList(std::size_t firstSize, DWORD (*call)(const wchar_t*, wchar_t*, DWORD, const wchar_t*),
                      const wchar_t* section, const std::wstring& path) {
    return ReadWithGrowingBuffer<std::wstring>(
        [&](wchar_t* buffer, std::size_t size) -> std::size_t {
            return call(section, buffer, static_cast<DWORD>(size), path.c_str());
        },
        firstSize, 2);
}

DWORD SectionNames(const wchar_t*, wchar_t* buffer, DWORD size, const wchar_t* path) {
    return GetPrivateProfileSectionNamesW(buffer, size, path);
}

DWORD SectionEntries(const wchar_t* section, wchar_t* buffer, DWORD size, const wchar_t* path) {
    return GetPrivateProfileSectionW(section, buffer, size, path);
}

// The section names the reader lists in a file of `bytes`. No list is
// longer than the file, so the first buffer fits.
std::vector<std::wstring> SectionsOf(const std::wstring& path, const std::string& bytes) {
    if (bytes.empty()) return {};
    return SplitNulList(ReadList(bytes.size() + 16, SectionNames, nullptr, path));
}

// The entries the reader lists in each of the sections `names`. Most
// sections are small and their buffers start so; that of [settings] may
// hold a long value and starts at the file's size.
std::vector<std::pair<std::wstring, std::vector<std::wstring>>> EntriesOf(const std::wstring& path,
                                                                          const std::string& bytes,
                                                                          const std::vector<std::wstring>& names) {
    const std::wstring settings = Widen(kSection);
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> entries;
    for (const std::wstring& name : names) {
        const std::size_t firstSize = SameName(name, settings) ? bytes.size() + 16 : 4096;
        entries.emplace_back(name, bytes.empty() ? std::vector<std::wstring>()
                                                 : SplitNulList(ReadList(firstSize, SectionEntries, name.c_str(), path)));
    }
    return entries;
}

}  // namespace

StagedFile::StagedFile(const SettingsStore& store, const char* file, bool virtualized, const std::wstring& tempFolder)
    : file_(file),
      originalAnsi_(store.PathOf(file)),
      original_(Widen(originalAnsi_)),
      beside_(Widen(store.PathOf(StagedNameOf(file).c_str()))),
      temp_(tempFolder.empty() ? std::wstring() : tempFolder + Widen(StagedNameOf(file))),
      pristinePath_(tempFolder.empty() ? std::wstring() : tempFolder + Widen(StagedNameOf(file, kBeforeKind))) {
    facts_.virtualized = virtualized;
}

StagedFile::~StagedFile() {
    GiveBackRoom();
    if (!(placed_ && way_ == PlaceWay::Rename)) RemoveCopy();
}

void StagedFile::Open() {
    const DWORD attributes = GetFileAttributesW(original_.c_str());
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
    Hold();
    if (failed_) return;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(guard_.get(), &info)) return Fail(GetLastError());
    facts_.links = info.nNumberOfLinks;
}

void StagedFile::Stage(const SettingEdits& edits) {
    if (failed_) return;
    changed_ = false;
    DWORD why = 0;
    before_.clear();
    if (facts_.originalExists && !ReadAllFrom(guard_.get(), &before_, &why)) return Fail(why);
    if (way_ == PlaceWay::None) {
        ChooseWayAndCopy();
    } else if (!MakeCopy(staged_, &why)) {
        return Fail(why);
    }
    if (failed_) return;
    // What each key holds now, read from the very bytes the copy is made of.
    // Without a private copy the reader reads the original, as it can.
    if (facts_.originalExists) (void)pristine_.Make(pristinePath_, before_);
    const std::optional<std::string> narrowCopy =
        pristine_.made() ? NarrowExactly(pristine_.path()) : std::optional<std::string>();
    const std::string& readerPath = narrowCopy ? *narrowCopy : originalAnsi_;
    written_.clear();
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (std::strcmp(kSettings[i].file, file_) != 0) continue;
        const std::string now =
            facts_.originalExists ? SettingsStore::ReadSettingAt(readerPath, kSettings[i].key) : std::string();
        const std::optional<std::string> value = ValueToWrite(edits[i], now);
        if (!value) continue;  // only another program changed it: it keeps what it holds now
        if (!SettingsStore::WriteSettingAt(staged_, kSettings[i].key, *value, &why)) return Fail(why);
        written_.push_back({Widen(kSettings[i].key), Widen(*value)});
    }
    Check();
}

void StagedFile::Reserve() {
    if (failed_ || !facts_.originalExists) return;
    std::string now;
    DWORD why = 0;
    if (!ReadAllFrom(guard_.get(), &now, &why)) return Fail(why);
    if (now != before_) {
        changed_ = true;
        return;
    }
    if (way_ != PlaceWay::InPlace || checked_.size() <= before_.size()) return;
    extended_ = true;
    if (!WriteAllAt(guard_.get(), before_.size(), checked_.data() + before_.size(), checked_.size() - before_.size(),
                    &why) ||
        !Flush(guard_.get(), &why)) {
        GiveBackRoom();
        Fail(why);
    }
}

void StagedFile::GiveBackRoom() {
    DWORD ignored = 0;
    if (extended_ && guard_ && CutAt(guard_.get(), before_.size(), &ignored) && Flush(guard_.get(), &ignored)) {
        extended_ = false;
    }
}

void StagedFile::FailAsChanged() {
    changedMeanwhile_ = true;
    Fail(0);
}

JournalEntry StagedFile::Entry() const { return {file_, facts_.originalExists, way_, before_, checked_}; }

void StagedFile::PutInPlace(const SettingEdits& edits, const PutHooks& hooks) {
    if (failed_) return;
    if (way_ == PlaceWay::Rename) {
        guard_.reset();  // a file held open cannot be renamed over
        // One rename, atomic on the same volume. The copy already has the
        // original's access and attributes; a file that did not exist is
        // moved in, never over one made meanwhile.
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (facts_.originalExists ? MOVEFILE_REPLACE_EXISTING : 0);
        if (MoveFileExW(staged_.c_str(), original_.c_str(), flags)) {
            placed_ = true;
            return;
        }
        const DWORD why = GetLastError();
        if (!facts_.originalExists) return Fail(why);
        // Another program has it open, or opened it in that moment: write it
        // in place, from what it holds now, so that nothing it wrote is lost.
        way_ = PlaceWay::InPlace;
        Hold();
        Stage(edits);
        DWORD journaled = 0;
        if (!failed_ && hooks.restaged && !hooks.restaged(&journaled)) return Fail(journaled);
        Reserve();
        if (changed_) FailAsChanged();
        if (failed_) return;
    }
    // Over the room Reserve took: no write here needs more of the disk.
    DWORD why = 0;
    bool written = WriteWhole(guard_.get(), checked_, &why, hooks.afterPiece);
    std::string back;
    if (written && !ReadAllFrom(guard_.get(), &back, &why)) written = false;
    if (written && back != checked_) {
        written = false;
        why = 0;  // read back whole, but not as written: the system said nothing
    }
    extended_ = false;
    placed_ = true;
    if (!written) {
        PutBack();
        Fail(why);
    }
}

void StagedFile::PutBack() {
    if (!placed_) return;
    DWORD why = 0;
    if (way_ == PlaceWay::InPlace) {
        if (!WriteWhole(guard_.get(), before_, &why)) {
            damaged_ = true;
            Fail(why);
        }
        return;
    }
    if (!facts_.originalExists) {
        if (!DeleteFileW(original_.c_str())) {
            damaged_ = true;
            Fail(GetLastError());
        }
        return;
    }
    // Renamed: a fresh copy of the original's bytes is renamed back.
    placed_ = false;
    if (!MakeCopy(beside_, &why) ||
        !MoveFileExW(beside_.c_str(), original_.c_str(), MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING)) {
        if (why == 0) why = GetLastError();
        damaged_ = true;
        return Fail(why);
    }
    placed_ = true;
}

void StagedFile::Fail(DWORD why) {
    failed_ = true;
    error_ = why;
}

void StagedFile::Hold() {
    if (guard_) return;
    DWORD why = 0;
    guard_ = OpenShutToWriters(original_, GENERIC_READ | GENERIC_WRITE, kHoldPatienceMs, &why);
    if (!guard_) Fail(why);
}

void StagedFile::ChooseWayAndCopy() {
    DWORD why = ERROR_ACCESS_DENIED;
    if (RenameMayServe(facts_) && MakeCopy(beside_, &why)) {
        facts_.copyBeside = true;
        facts_.sameAccess = facts_.originalExists && SameAccess(AccessOf(original_), AccessOf(beside_));
    }
    way_ = ChooseWay(facts_);
    if (way_ == PlaceWay::None) return Fail(why);
    if (facts_.copyBeside) return;
    RemoveCopy();  // a copy beside that was begun and could not be finished
    if (temp_.empty()) return Fail(why);
    if (!MakeCopy(temp_, &why)) Fail(why);
}

bool StagedFile::MakeCopy(const std::wstring& path, DWORD* error) {
    const DWORD kept = attributes_ & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    staged_ = path;  // removed again with whatever came of it
    return WriteNewFile(path, before_, kept, error);
}

void StagedFile::RemoveCopy() {
    if (staged_.empty()) return;
    RemoveFile(staged_);
    staged_.clear();
}

std::wstring StagedFile::ReaderPathOfBefore() const {
    return pristine_.made() ? pristine_.path() : original_;  // made only of an original that exists
}

void StagedFile::Check() {
    {
        UniqueHandle file(CreateFileW(staged_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !FlushFileBuffers(file.get())) return Fail(GetLastError());
    }
    DWORD why = 0;
    if (!ReadAll(staged_, &checked_, &why)) return Fail(why);
    const std::string& before = before_;
    const std::string& after = checked_;

    // A short write that the writer took for a whole one shows here, and
    // only here: the system gave no reason for it (a disk that filled up
    // writes what fits and calls it done), so none is reported.
    // The reader sees the original's bytes as read in a file of their own:
    // the original itself is held, and another program's reader may not
    // share that.
    const std::wstring beforePath = ReaderPathOfBefore();
    const std::wstring beforeText = DecodeProfileText(before);
    const std::wstring afterText = DecodeProfileText(after);
    if (!EndsWhole(beforeText, afterText)) return Fail(0);
    // The reader passes over the whole file for each section it is asked
    // for: where only [settings] differs line for line, it is the only one
    // to read. Otherwise every section is.
    const std::wstring section = Widen(kSection);  // lower case, as DistinctSections folds names
    std::vector<std::wstring> names = {section};
    const std::vector<std::wstring> beforeLines = ProfileLines(beforeText);
    const std::vector<std::wstring> afterLines = ProfileLines(afterText);
    if (!DiffersOnlyInSection(beforeLines, afterLines, section)) {
        const std::vector<std::wstring> sections = SectionsOf(staged_, after);
        if (!KeepsTheSections(SectionsOf(beforePath, before), sections, section)) return Fail(0);
        names = DistinctSections(sections);
    }
    ProfileView original, copy;
    original.entries = EntriesOf(beforePath, before, names);
    copy.entries = EntriesOf(staged_, after, names);
    original.comments = CommentLines(beforeLines);
    copy.comments = CommentLines(afterLines);
    if (!KeepsTheEntries(original, copy, section, written_)) return Fail(0);
}

}  // namespace sorelune
