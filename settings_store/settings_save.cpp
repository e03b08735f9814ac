// The save: staged copies written through the platform's profile writer,
// checked through its reader, then put in place of the originals by a
// rename or by writing the checked bytes over them.
#include "settings_store/settings_save.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "app/code_page.h"
#include "app/growing_read.h"
#include "app/unique_handle.h"
#include "process/main_program.h"
#include "settings_store/profile_check.h"
#include "settings_store/save_way.h"

namespace sorelune {

std::string StagedNameOf(const char* file, const char* kind) {
    return std::string(file) + ".sorelune-" + std::to_string(GetCurrentProcessId()) + kind + ".tmp";
}

namespace {

constexpr char kBeforeKind[] = "-before";

// How long another program's hold on a file, or its changes to it, are
// waited out before the save gives up on that file.
constexpr DWORD kPatienceMs = 1000;
constexpr DWORD kRetryPauseMs = 10;

class Deadline {
public:
    bool Passed() const { return GetTickCount() - start_ >= kPatienceMs; }

private:
    DWORD start_ = GetTickCount();  // differences stay right across the counter's wrap
};

bool SeekTo(HANDLE file, std::size_t offset, DWORD* error) {
    LONG high = static_cast<LONG>(static_cast<std::uint64_t>(offset) >> 32);
    SetLastError(NO_ERROR);
    if (SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        *error = GetLastError();
        return false;
    }
    return true;
}

bool ReadAllFrom(HANDLE file, std::string* bytes, DWORD* error) {
    if (!SeekTo(file, 0, error)) return false;
    bytes->clear();
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof(chunk), &got, nullptr)) {
            *error = GetLastError();
            return false;
        }
        if (got == 0) return true;
        bytes->append(chunk, got);
    }
}

bool ReadAll(const std::wstring& path, std::string* bytes, DWORD* error) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *error = GetLastError();
        return false;
    }
    return ReadAllFrom(file.get(), bytes, error);
}

// All of `size` bytes at `offset`, or the reason why not. A disk that
// fills writes what fits, and the next write says so.
bool WriteAllAt(HANDLE file, std::size_t offset, const char* data, std::size_t size, DWORD* error) {
    if (!SeekTo(file, offset, error)) return false;
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
        DWORD done = 0;
        SetLastError(NO_ERROR);
        if (!WriteFile(file, data, chunk, &done, nullptr) || done == 0) {
            *error = GetLastError();
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

bool CutAt(HANDLE file, std::size_t size, DWORD* error) {
    if (!SeekTo(file, size, error)) return false;
    if (!SetEndOfFile(file)) {
        *error = GetLastError();
        return false;
    }
    return true;
}

bool Flush(HANDLE file, DWORD* error) {
    if (FlushFileBuffers(file)) return true;
    *error = GetLastError();
    return false;
}

// The file holds `bytes` and nothing more, on the disk.
bool WriteWhole(HANDLE file, const std::string& bytes, DWORD* error) {
    return WriteAllAt(file, 0, bytes.data(), bytes.size(), error) && CutAt(file, bytes.size(), error) &&
           Flush(file, error);
}

// Best effort: a file of the tool's own that is gone already is just as good.
void RemoveFile(const std::wstring& path) {
    (void)SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a copy of a read-only or hidden original
    (void)DeleteFileW(path.c_str());
}

// A new file at `path` holding `bytes`, in place of an earlier one of the
// tool's own under that name.
bool WriteNewFile(const std::wstring& path, const std::string& bytes, DWORD attributes, DWORD* error) {
    RemoveFile(path);
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *error = GetLastError();
        return false;
    }
    return WriteAllAt(file.get(), 0, bytes.data(), bytes.size(), error);
}

// The file's owner and DACL as the platform reports them.
FileAccessView AccessOf(const std::wstring& path) {
    FileAccessView view;
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    (void)GetFileSecurityW(path.c_str(), what, nullptr, 0, &size);  // asks for the size only
    if (size == 0) return view;
    std::vector<std::uint64_t> buffer((size + 7) / 8);  // aligned for the descriptor's pointers
    const PSECURITY_DESCRIPTOR descriptor = buffer.data();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL ownerDefaulted = FALSE, present = FALSE, daclDefaulted = FALSE;
    if (!GetFileSecurityW(path.c_str(), what, descriptor, size, &size) ||
        !GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        !GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &daclDefaulted)) {
        return view;
    }
    if (owner) view.owner.assign(static_cast<const char*>(owner), GetLengthSid(owner));
    view.daclPresent = present && dacl;
    view.daclProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; view.daclPresent && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return FileAccessView();
        view.aces.emplace_back(static_cast<const char*>(ace), static_cast<const ACE_HEADER*>(ace)->AceSize);
    }
    view.known = true;
    return view;
}

// Whether the system sends this process's refused writes under Program
// Files to the user's own VirtualStore.
bool IsVirtualized() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    UniqueHandle token(raw);
    DWORD enabled = 0, size = 0;
    // Windows XP knows no such class, and virtualizes nothing.
    if (!GetTokenInformation(token.get(), TokenVirtualizationEnabled, &enabled, sizeof(enabled), &size)) return false;
    return enabled != 0;
}

// The user's temporary folder with its closing backslash, or empty.
std::wstring TempFolder() {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    return length > 0 && length <= MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// Staged copies of `file` in `folder` that a run of the tool left when it
// was ended in the middle of a save. A copy of a save going on in another
// window is not touched, and nothing is said of what could not be removed.
void RemoveLeftovers(const std::wstring& folder, const char* file) {
    if (folder.empty()) return;
    const std::wstring name = Widen(file);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + name + L".sorelune-*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> left;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const DWORD pid = StagedCopyOwner(entry.cFileName, name);
        // Our own id on a copy: one from an earlier process that had it.
        if (pid != 0 && (pid == GetCurrentProcessId() || !RunsThisProgram(pid))) left.push_back(folder + entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    for (const std::wstring& path : left) RemoveFile(path);
}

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

// One INI file through a save. From its first read to its being put in
// place, the original is held open so that no other program writes it
// meanwhile; what it held then is what the copy is made from and checked
// against. The copy is removed unless it took the original's place, and
// space taken at the end of an original that is not written is given back.
class StagedFile {
public:
    StagedFile(const SettingsStore& store, const char* file, bool virtualized, const std::wstring& tempFolder)
        : file_(file),
          original_(Widen(store.PathOf(file))),
          beside_(Widen(store.PathOf(StagedNameOf(file).c_str()))),
          temp_(tempFolder.empty() ? std::wstring() : tempFolder + Widen(StagedNameOf(file))),
          pristine_(tempFolder.empty() ? std::wstring() : tempFolder + Widen(StagedNameOf(file, kBeforeKind))) {
        facts_.virtualized = virtualized;
    }
    ~StagedFile() {
        GiveBackRoom();
        if (!pristine_.empty()) RemoveFile(pristine_);
        if (!(placed_ && way_ == PlaceWay::Rename)) RemoveCopy();
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const char* file() const { return file_; }
    bool failed() const { return failed_; }
    bool changed() const { return changed_; }
    DWORD error() const { return error_; }
    bool changedMeanwhile() const { return changedMeanwhile_; }

    // What the platform tells of the original, and the original held.
    void Open() {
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
        {
            // An open that shares nothing fails while any other program has
            // it open; a rename over it then fails too, so it goes in place.
            UniqueHandle alone(CreateFileW(original_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!alone) {
                const DWORD why = GetLastError();
                if (why != ERROR_SHARING_VIOLATION) return Fail(why);
                facts_.heldByOthers = true;
            }
        }
        Hold();
        if (failed_) return;
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(guard_.get(), &info)) return Fail(GetLastError());
        facts_.links = info.nNumberOfLinks;
    }

    // A copy of what the original holds now, the file's keys written into it
    // in their fixed order, read back and checked.
    void Stage(const SettingValues& values) {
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
        written_.clear();
        for (std::size_t i = 0; i < kSettingCount; ++i) {
            if (std::strcmp(kSettings[i].file, file_) != 0) continue;
            if (!SettingsStore::WriteSettingAt(staged_, kSettings[i].key, *values[i], &why)) return Fail(why);
            written_.push_back({Widen(kSettings[i].key), Widen(*values[i])});
        }
        Check();
    }

    // The original still as it was staged from; for one to be written over,
    // the room for its longer content taken at its end, so that a full disk
    // shows before any original changes.
    void Reserve() {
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
        if (!WriteAllAt(guard_.get(), before_.size(), checked_.data() + before_.size(),
                        checked_.size() - before_.size(), &why) ||
            !Flush(guard_.get(), &why)) {
            GiveBackRoom();
            Fail(why);
        }
    }

    // Gives back what Reserve took.
    void GiveBackRoom() {
        DWORD ignored = 0;
        if (extended_ && guard_ && CutAt(guard_.get(), before_.size(), &ignored) && Flush(guard_.get(), &ignored)) {
            extended_ = false;
        }
    }

    void FailAsChanged() {
        changedMeanwhile_ = true;
        Fail(0);
    }

    void PutInPlace(const SettingValues& values) {
        if (failed_) return;
        if (way_ == PlaceWay::Rename) {
            guard_.reset();  // a file held open cannot be renamed over
            // One rename, atomic on the same volume. The copy already has
            // the original's access and attributes; a file that did not
            // exist is moved in, never over one made meanwhile.
            const DWORD flags = MOVEFILE_WRITE_THROUGH | (facts_.originalExists ? MOVEFILE_REPLACE_EXISTING : 0);
            if (MoveFileExW(staged_.c_str(), original_.c_str(), flags)) {
                placed_ = true;
                return;
            }
            const DWORD why = GetLastError();
            if (!facts_.originalExists) return Fail(why);
            // Another program opened it in that moment: write it in place,
            // from what it holds now, so that nothing it wrote is lost.
            way_ = PlaceWay::InPlace;
            Hold();
            Stage(values);
            Reserve();
            if (changed_) FailAsChanged();
            if (failed_) return;
        }
        // Over the room Reserve took: no write here needs more of the disk.
        DWORD why = 0;
        bool written = WriteWhole(guard_.get(), checked_, &why);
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

    // After a later file failed: this one as it was before the save, the
    // same way it was put in place.
    void PutBack() {
        if (!placed_) return;
        DWORD why = 0;
        if (way_ == PlaceWay::InPlace) {
            if (!WriteWhole(guard_.get(), before_, &why)) Fail(why);
            return;
        }
        if (!facts_.originalExists) {
            if (!DeleteFileW(original_.c_str())) Fail(GetLastError());
            return;
        }
        // Renamed: a fresh copy of the original's bytes is renamed back.
        placed_ = false;
        if (!MakeCopy(beside_, &why) ||
            !MoveFileExW(beside_.c_str(), original_.c_str(), MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING)) {
            if (why == 0) why = GetLastError();
            return Fail(why);
        }
        placed_ = true;
    }

private:
    void Fail(DWORD why) {
        failed_ = true;
        error_ = why;
    }

    // The original held against other writers (it stays readable to all),
    // waiting out a program that has it open for writing for a moment.
    void Hold() {
        if (guard_) return;
        const Deadline deadline;
        for (;;) {
            guard_.reset(CreateFileW(original_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (guard_) return;
            const DWORD why = GetLastError();
            if (why != ERROR_SHARING_VIOLATION || deadline.Passed()) return Fail(why);
            Sleep(kRetryPauseMs);
        }
    }

    // The copy beside the original where a rename may take it, else in the
    // temporary folder; then the way it is put in place.
    void ChooseWayAndCopy() {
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

    // A new file at `path` holding the original's bytes as read, with its attributes.
    bool MakeCopy(const std::wstring& path, DWORD* error) {
        const DWORD kept = attributes_ & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        staged_ = path;  // removed again with whatever came of it
        return WriteNewFile(path, before_, kept, error);
    }

    // A file in the temporary folder with the bytes the copy was made from,
    // for the reader; the original itself where none can be made.
    std::wstring ReaderCopyOfBefore() {
        if (!facts_.originalExists || pristine_.empty()) return original_;
        DWORD ignored = 0;
        return WriteNewFile(pristine_, before_, 0, &ignored) ? pristine_ : original_;
    }

    void RemoveCopy() {
        if (staged_.empty()) return;
        RemoveFile(staged_);
        staged_.clear();
    }

    // On the disk, and reading back as written with everything else of the
    // original kept.
    void Check() {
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
        // The reader sees the original's bytes as read in a file of their
        // own: the original itself is held, and another program's reader
        // may not share that.
        const std::wstring beforePath = ReaderCopyOfBefore();
        const std::wstring beforeText = DecodeProfileText(before);
        const std::wstring afterText = DecodeProfileText(after);
        if (!EndsWhole(beforeText, afterText)) return Fail(0);
        // The reader passes over the whole file for each section it is asked
        // for: where only [settings] differs line for line, it is the only
        // one to read. Otherwise every section is.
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

    const char* file_;
    std::wstring original_;
    std::wstring beside_;
    std::wstring temp_;
    std::wstring pristine_;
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
    DWORD error_ = 0;
    std::vector<WrittenValue> written_;
};

}  // namespace

SaveAnswer SaveSettings(const SettingsStore& store, const SettingValues& values,
                        const std::vector<std::string>& unreadFiles,
                        const std::function<void(const char* file)>& beforePutting) {
    SaveAnswer answer;
    for (const std::string& file : unreadFiles) answer.files.push_back({store.PathOf(file.c_str()), true, false, 0});
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (!values[i]) answer.unsavable.push_back(kSettings[i].id);
    }
    if (!answer.saved()) return answer;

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
            if (file.failed() && !noted) answer.files.push_back({path, false, file.changedMeanwhile(), file.error()});
        }
    };

    for (StagedFile& file : files) {
        file.Open();
        file.Stage(values);
        note();
    }
    if (!answer.saved()) return answer;

    // Held as they are, the originals change only where a program ignores
    // that; then a file is staged again from what it holds, for a while.
    const Deadline deadline;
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
                file.Stage(values);
            }
        }
        note();
        if (!answer.saved()) return answer;
    }

    // Both copies hold and the room is taken: only now does an original change.
    for (std::size_t i = 0; i < std::size(files); ++i) {
        if (beforePutting) beforePutting(files[i].file());
        files[i].PutInPlace(values);
        if (!files[i].failed()) continue;
        for (std::size_t j = 0; j < i; ++j) files[j].PutBack();
        note();
        return answer;
    }
    return answer;
}

}  // namespace sorelune
