// The load: whole-file reads shut to writers, and the reader on a private copy.
#include "settings_store/settings_load.h"

#include <windows.h>

#include <cstring>
#include <iterator>
#include <optional>

#include "base/code_page.h"
#include "base/unique_handle.h"
#include "file_commit/file_bytes.h"
#include "file_commit/file_facts.h"
#include "file_commit/held_read.h"
#include "file_commit/recovery.h"
#include "file_commit/leftovers.h"
#include "file_commit/profile_check.h"
#include "file_commit/profile_value.h"
#include "file_commit/run_folder.h"
#include "file_commit/save_lock.h"

namespace sorelune {

namespace {

// A main program that rewrites its file keeps it open for a few
// milliseconds at a time; one that keeps it open longer is not waited for.
constexpr DWORD kWriterPatienceMs = 2000;

// Where one file's values are read from while the window loads.
struct FileSource {
    FileAccess access = FileAccess::Absent;
    ReaderCopy copy;     // the file's bytes as of one moment, where they could be had
    UniqueHandle hold;   // else the file itself, held open (shared with all) while it is read
    std::string readerPath;
    std::optional<LoadedFile> loaded;  // what the values are read from, where it is of one moment
    bool listingTells = false;         // the listing and the lookup of a key read the same section
};

void OpenSource(const SettingsStore& store, const char* file, RunFolder* run, FileSource* source) {
    source->readerPath = store.PathOf(file);
    source->access = store.OpenForReading(file, &source->hold);
    if (source->access != FileAccess::Readable) return;
    DWORD why = 0;
    std::string bytes;
    FileHandle whole = OpenShutToWriters(Widen(source->readerPath), GENERIC_READ, kWriterPatienceMs, &why);
    if (!whole || !ReadAllFrom(whole.get(), &bytes, &why)) return;  // read as it is, under the shared hold
    whole.reset();  // held only while its bytes are read
    if (!run || !source->copy.Make(run->path() + Widen(StagedNameOf(file, "-load")), bytes) || !run->StillOurs()) return;
    // The reader takes an ANSI path; a temporary folder the code page cannot
    // name leaves the file itself to read.
    if (const std::optional<std::string> path = NarrowExactly(source->copy.path())) {
        source->readerPath = *path;
        source->hold.reset();
        LoadedFile loaded;
        // One pass of the reader over the copy lists the section; the keys
        // it tells for certain need no pass of their own (ValueFromListing).
        if (!bytes.empty()) loaded.listed = ReadProfileSection(source->copy.path(), Widen(kSection).c_str(), bytes.size() + 16);
        source->listingTells = AtMostOneHeader(bytes, kSection);
        loaded.bytes = std::move(bytes);
        source->loaded = std::move(loaded);
    }
}

}  // namespace

StoredSettings LoadStoredSettings(const SettingsStore& store) {
    const std::wstring temp = TempFolder();
    bool lockFree = false;
    {
        // A save another window has going is waited for; past the wait the
        // files are read as they are, and the next save recovers.
        const SaveLock lock(kSaveLockPatienceMs);
        lockFree = lock.taken();
    }
    // It takes the save lock again only to put files back.
    if (lockFree) RecoverAndTidy(store.Files(), temp);
    FileSource sources[std::size(kIniFiles)];
    StoredSettings stored;
    // The copies go in the run's own folder; none where it has none.
    RunFolder* const run = temp.empty() ? nullptr : OwnRunFolder();
    for (std::size_t i = 0; i < std::size(kIniFiles); ++i) {
        OpenSource(store, kIniFiles[i], run, &sources[i]);
        if (sources[i].access == FileAccess::Unreadable) stored.unreadFiles.push_back(kIniFiles[i]);
    }
    const auto readValues = [&] {
        for (SettingKey id : kLoadOrder) {
            const SettingInfo& setting = SettingOf(id);
            std::size_t file = 0;
            while (std::strcmp(kIniFiles[file], setting.file) != 0) ++file;
            const std::size_t index = static_cast<std::size_t>(&setting - kSettings);
            const FileSource& source = sources[file];
            std::optional<std::string> listed;
            if (source.loaded && source.listingTells) listed = ValueFromListing(source.loaded->listed, setting.key);
            stored.values[index] = listed ? *listed : SettingsStore::ReadSettingAt(sources[file].readerPath, setting.key);
        }
    };
    readValues();
    if (run && !run->StillOurs()) {
        // The copies' names led elsewhere meanwhile: what they showed may be
        // another program's, so the files themselves are read.
        for (std::size_t i = 0; i < std::size(kIniFiles); ++i) {
            sources[i].readerPath = store.PathOf(kIniFiles[i]);
            sources[i].loaded.reset();
        }
        readValues();
    }
    for (std::size_t i = 0; i < std::size(kIniFiles); ++i) stored.files[i] = std::move(sources[i].loaded);
    return stored;
}

}  // namespace sorelune
