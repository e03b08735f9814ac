// The save: staged copies written through the platform's profile writer,
// checked through its reader, then put in place of the originals.
#include "settings_store/settings_save.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/code_page.h"
#include "app/growing_read.h"
#include "app/unique_handle.h"
#include "settings_store/profile_check.h"

namespace sorelune {

std::string StagedNameOf(const char* file) {
    return std::string(file) + ".sorelune-" + std::to_string(GetCurrentProcessId()) + ".tmp";
}

namespace {

bool ReadAll(const std::wstring& path, std::string* bytes, DWORD* error) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *error = GetLastError();
        return false;
    }
    bytes->clear();
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr)) {
            *error = GetLastError();
            return false;
        }
        if (got == 0) return true;
        bytes->append(chunk, got);
    }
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

// One INI file through a save: its staged copy from being made to being
// put in place. The copy is removed unless it took the original's place.
class StagedFile {
public:
    StagedFile(const SettingsStore& store, const char* file)
        : store_(store),
          file_(file),
          stagedName_(StagedNameOf(file)),
          original_(Widen(store.PathOf(file))),
          staged_(Widen(store.PathOf(stagedName_.c_str()))) {}
    ~StagedFile() {
        if (placed_) return;
        (void)SetFileAttributesW(staged_.c_str(), FILE_ATTRIBUTE_NORMAL);  // a copy of a read-only original
        (void)DeleteFileW(staged_.c_str());                                // nothing there is just as good
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const char* file() const { return file_; }
    bool failed() const { return failed_; }
    DWORD error() const { return error_; }

    // A copy of the original beside it, or an empty file where there is no original.
    void Stage() {
        // Our own name: anything under it is left from an earlier run of this process id.
        (void)SetFileAttributesW(staged_.c_str(), FILE_ATTRIBUTE_NORMAL);
        (void)DeleteFileW(staged_.c_str());
        if (GetFileAttributesW(original_.c_str()) == INVALID_FILE_ATTRIBUTES) {
            const DWORD why = GetLastError();
            if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) return Fail(why);
            UniqueHandle created(CreateFileW(staged_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!created) return Fail(GetLastError());
            return;
        }
        hadOriginal_ = true;
        // The copy keeps the original's attributes: a read-only file stays unwritable.
        if (!CopyFileW(original_.c_str(), staged_.c_str(), FALSE)) Fail(GetLastError());
    }

    void Write(const char* key, const std::string& value) {
        if (failed_) return;
        DWORD why = 0;
        if (!store_.WriteSetting(stagedName_.c_str(), key, value, &why)) return Fail(why);
        written_.push_back({Widen(key), Widen(value)});
    }

    // On the disk, and reading back as written with everything else of the original kept.
    void Check() {
        if (failed_) return;
        {
            UniqueHandle file(CreateFileW(staged_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file || !FlushFileBuffers(file.get())) return Fail(GetLastError());
        }
        std::string before, after;
        DWORD why = 0;
        if (hadOriginal_ && !ReadAll(original_, &before, &why)) return Fail(why);
        if (!ReadAll(staged_, &after, &why)) return Fail(why);

        // A short write that the writer took for a whole one shows here, and
        // only here: the system gave no reason for it (a disk that filled up
        // writes what fits and calls it done), so none is reported.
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
            if (!KeepsTheSections(SectionsOf(original_, before), sections, section)) return Fail(0);
            names = DistinctSections(sections);
        }
        ProfileView original, copy;
        original.entries = EntriesOf(original_, before, names);
        copy.entries = EntriesOf(staged_, after, names);
        original.comments = CommentLines(beforeLines);
        copy.comments = CommentLines(afterLines);
        if (!KeepsTheEntries(original, copy, section, written_)) return Fail(0);
    }

    // Whether the original can be replaced now, so that a file that cannot
    // is found before the other one has been.
    void CheckReplaceable() {
        if (failed_ || !hadOriginal_) return;
        const DWORD attributes = GetFileAttributesW(original_.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(GetLastError());
        if (attributes & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
        // A program holding it open without sharing its deletion would stop the replace.
        UniqueHandle file(CreateFileW(original_.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) Fail(GetLastError());
    }

    // In one step: the original is replaced, or stays as it was.
    void PutInPlace() {
        if (failed_) return;
        // One rename, atomic on the same volume. ReplaceFileW would carry the
        // original's security over, but Wine's moves the original away before
        // the copy comes in. The copy already has the original's attributes;
        // a file that did not exist is moved in, never over one made meanwhile.
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (hadOriginal_ ? MOVEFILE_REPLACE_EXISTING : 0);
        if (!MoveFileExW(staged_.c_str(), original_.c_str(), flags)) return Fail(GetLastError());
        placed_ = true;
    }

private:
    void Fail(DWORD why) {
        failed_ = true;
        error_ = why;
    }

    const SettingsStore& store_;
    const char* file_;
    std::string stagedName_;
    std::wstring original_;
    std::wstring staged_;
    bool hadOriginal_ = false;
    bool placed_ = false;
    bool failed_ = false;
    DWORD error_ = 0;
    std::vector<WrittenValue> written_;
};

}  // namespace

SaveAnswer SaveSettings(const SettingsStore& store, const SettingValues& values,
                        const std::vector<std::string>& unreadFiles) {
    SaveAnswer answer;
    for (const std::string& file : unreadFiles) answer.files.push_back({store.PathOf(file.c_str()), true, 0});
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (!values[i]) answer.unsavable.push_back(kSettings[i].id);
    }
    if (!answer.saved()) return answer;

    StagedFile files[] = {{store, kIniFiles[0]}, {store, kIniFiles[1]}};
    const auto note = [&] {
        for (const StagedFile& file : files) {
            const std::string path = store.PathOf(file.file());
            const bool noted = std::any_of(answer.files.begin(), answer.files.end(),
                                           [&](const FileProblem& problem) { return problem.path == path; });
            if (file.failed() && !noted) answer.files.push_back({path, false, file.error()});
        }
    };
    const auto fileOf = [&](const char* name) -> StagedFile& {
        return std::strcmp(name, files[0].file()) == 0 ? files[0] : files[1];
    };

    for (StagedFile& file : files) {
        file.Stage();
        note();
    }
    // Written in the fixed order of the keys, file by file as the table says.
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        fileOf(kSettings[i].file).Write(kSettings[i].key, *values[i]);
        note();
    }
    for (StagedFile& file : files) {
        file.Check();
        note();
    }
    // Only when both copies hold and both originals can be replaced is either replaced.
    for (StagedFile& file : files) {
        file.CheckReplaceable();
        note();
    }
    if (!answer.saved()) return answer;

    // Both copies hold. There is no undo across two files: should the
    // second replace fail after the first went through, the first keeps its
    // new values and the failure is reported like any other.
    for (StagedFile& file : files) {
        file.PutInPlace();
        note();
        if (file.failed()) break;
    }
    return answer;
}

}  // namespace sorelune
