// The power-cut layer.
#include "tests/support/power_cut.h"

#include <algorithm>

namespace sorelune {

namespace {

// Passes file calls down to the next layer while recording what is not yet durable, so that
// Restore can put the disk into a state a power cut could leave. Open handles lead to a file
// index; by that index the layer keeps the durable and current bytes and the latest path, while
// name changes sit in one ordered list. The overrides take their record of the old state before
// the real call, since afterwards it is gone. Flushes settle a file's data, write-through moves
// settle the names. Restore undoes names first, then mixes old and new data in the files that
// still have a path.
constexpr std::size_t kSector = 512;
constexpr int kBasicInfo = file_info::kBasic;  // times and attributes
constexpr int kDispositionInfo = file_info::kDisposition;  // removed as the last handle closes

bool Exists(FileSystem& files, const std::wstring& path) {
    return files.GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The bytes and last-write time of the file at `path`, read past any sharing.
bool ReadNow(FileSystem& files, const std::wstring& path, std::string* bytes, FILETIME* written) {
    const HANDLE file = files.CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes->clear();
    char chunk[65536];
    DWORD got = 0;
    // Tells a failed read from the end of the file, which is a successful read of 0 bytes.
    bool read = true;
    while ((read = files.ReadFile(file, chunk, sizeof(chunk), &got, nullptr) != FALSE) && got > 0) bytes->append(chunk, got);
    if (written) read = read && files.GetFileTime(file, nullptr, nullptr, written);
    files.CloseHandle(file);
    return read;
}

// Rewrites the file in place with OPEN_EXISTING, so it keeps its index. The attributes are reset
// first because a read-only file cannot be opened for writing.
bool WriteNow(FileSystem& files, const std::wstring& path, const std::string& bytes, const FILETIME& written) {
    (void)files.SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const HANDLE file = files.CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    // The order matters: SetEndOfFile cuts at the position the write ended on, so a longer file
    // shrinks to `bytes`, and the time is set after the write, which would otherwise change it.
    const bool ok = files.WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                    done == bytes.size() && files.SetEndOfFile(file) && files.SetFileTime(file, nullptr, nullptr, &written) &&
                    files.FlushFileBuffers(file);
    files.CloseHandle(file);
    return ok;
}

// For the text Restore returns only: anything outside ASCII becomes a question mark.
std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (const wchar_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

// Without a backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
// returned.
std::wstring NameIn(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

}  // namespace

PowerCutFileSystem::PowerCutFileSystem(FileSystem& next, unsigned cutAt, std::wstring keepFolder)
    : FailingFileSystem(next, cutAt, Mode::FromThenOn), keepFolder_(std::move(keepFolder)) {
    // Made through `next_`, as all of the layer's own work is, so it is neither refused nor
    // recorded. File names are joined straight to `keepFolder_`, which therefore needs its closing
    // backslash.
    next_.CreateDirectoryW(keepFolder_.c_str(), nullptr);
}

PowerCutFileSystem::~PowerCutFileSystem() {
    // Tries every number handed out. Names that Restore moved back or that were dropped earlier
    // are simply not there; the folder must be empty before it can go.
    for (unsigned i = 0; i < kept_; ++i) next_.DeleteFileW((keepFolder_ + std::to_wstring(i)).c_str());
    next_.RemoveDirectoryW(keepFolder_.c_str());
}

bool PowerCutFileSystem::Refused(FileCall call) {
    if (!FailingFileSystem::Refused(call)) return false;
    // Set after the base class has decided, so the caller finds this error whatever was set
    // before.
    SetLastError(ERROR_NOT_READY);
    return true;
}

// Returns 0 when neither query works; callers take 0 as no file to follow.
std::uint64_t PowerCutFileSystem::IndexOf(HANDLE file) {
    // The native query asks the file alone; the older call asks its volume too, most of a millisecond under Wine.
    ULONGLONG index = 0;
    if (next_.Offers(LaterCall::QueryFileIndex) && next_.QueryFileIndex(file, &index)) return index;
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!next_.GetFileInformationByHandle(file, &information)) return 0;
    return (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
}

std::uint64_t PowerCutFileSystem::IndexAt(const std::wstring& path) {
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well, so a renamed folder also has an
    // index.
    const HANDLE file = next_.CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    const std::uint64_t index = IndexOf(file);
    next_.CloseHandle(file);
    return index;
}

// A hard link keeps the file and its index alive after its own name is gone. The counter rises
// even if the link fails, so no name is used twice; the first three are 0, 1 and 2. An empty
// result means there is nothing to give back.
std::wstring PowerCutFileSystem::KeepName(const std::wstring& path) {
    const std::wstring keep = keepFolder_ + std::to_wstring(kept_++);
    return CreateHardLinkW(keep.c_str(), path.c_str(), nullptr) ? keep : std::wstring();
}

// Must be called before the change it announces, since the first call for an index reads the
// durable bytes from the disk. Returns null for index 0 or an unreadable file, which is then not
// followed. The pointer stays good while other files are added, as std::map does not move its
// elements.
PowerCutFileSystem::Changed* PowerCutFileSystem::Dirty(std::uint64_t index, const std::wstring& path) {
    if (index == 0) return nullptr;
    if (!pathOf_.count(index)) pathOf_[index] = path;
    auto found = changed_.find(index);
    if (found == changed_.end()) {
        // Not changed yet in this operation: what it holds is on the disk.
        Changed changed;
        if (!ReadNow(next_, path, &changed.durable, &changed.durableWrite)) return nullptr;
        changed.now = changed.durable;
        found = changed_.emplace(index, changed).first;
    }
    found->second.dirty = true;
    return &found->second;
}

// Called after a successful flush. A file without a record has no followed change to settle.
void PowerCutFileSystem::MadeDurable(HANDLE file, std::uint64_t index) {
    const auto found = changed_.find(index);
    if (found == changed_.end()) return;
    // Its bytes as the layer followed them: a file held shut to others cannot be read again here.
    found->second.durable = found->second.now;
    next_.GetFileTime(file, nullptr, nullptr, &found->second.durableWrite);
    found->second.dirty = false;
}

void PowerCutFileSystem::DurablePoint() {
    // Restore can undo only what is in this list, so clearing it makes the name changes final.
    // Their second names stay in the keep folder until the destructor.
    names_.clear();
}

HANDLE PowerCutFileSystem::CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                       DWORD disposition, DWORD flags, HANDLE templateFile) {
    // Asked before the call, because afterwards a file made by it exists as well.
    const bool existed = Exists(next_, name);
    const HANDLE file = FailingFileSystem::CreateFileW(name, access, share, security, disposition, flags, templateFile);
    if (file == INVALID_HANDLE_VALUE || cut()) return file;
    Open open;
    open.path = name;
    open.index = IndexOf(file);
    if (!existed && open.index != 0) {
        // Made now: nothing of it is on the disk until it is flushed.
        Changed made;
        made.dirty = true;
        // The durable bytes stay empty, so Restore may leave the file empty or with zeros in lost
        // sectors.
        changed_[open.index] = made;
        pathOf_[open.index] = name;
        names_.push_back({NameChange::MadeFile, name, L"", open.index, 0, L""});
    }
    if (flags & FILE_FLAG_DELETE_ON_CLOSE) {
        open.deletePending = true;
        // The link is made now because the name disappears inside the close, too late to make one.
        open.keep = KeepName(name);
    }
    opens_[file] = open;
    return file;
}

BOOL PowerCutFileSystem::CloseHandle(HANDLE handle) {
    const auto found = opens_.find(handle);
    if (found == opens_.end()) return FailingFileSystem::CloseHandle(handle);
    const Open open = found->second;
    // Erased before the close, since the platform may give the same handle value to the next file
    // opened.
    opens_.erase(found);
    if (open.deletePending && cut()) {
        // The power went before the removal: it never takes place.
        file_info::Disposition keep = {FALSE};
        // Sent to `next_`, as this layer refuses calls after the cut.
        next_.SetFileInformationByHandle(handle, kDispositionInfo, &keep, sizeof(keep));
    }
    const BOOL closed = FailingFileSystem::CloseHandle(handle);
    // The removal is recorded only when the name is really gone; otherwise the second name has no
    // use and is dropped.
    if (open.deletePending && !cut() && !Exists(next_, open.path)) {
        names_.push_back({NameChange::RemovedFile, open.path, L"", open.index, 0, open.keep});
        pathOf_.erase(open.index);
    } else if (!open.keep.empty()) {
        next_.DeleteFileW(open.keep.c_str());
    }
    return closed;
}

std::size_t PowerCutFileSystem::PositionOf(HANDLE file) {
    LARGE_INTEGER none = {}, position = {};
    // A move by 0 from the current position changes nothing and reports where the pointer stands.
    return next_.SetFilePointerEx(file, none, &position, FILE_CURRENT) ? static_cast<std::size_t>(position.QuadPart) : 0;
}

BOOL PowerCutFileSystem::WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
    const auto found = opens_.find(file);
    Changed* const changed = !cut() && found != opens_.end() ? Dirty(found->second.index, found->second.path) : nullptr;
    // Taken before the write, which moves the pointer past the new bytes.
    const std::size_t at = changed ? PositionOf(file) : 0;
    const BOOL done = FailingFileSystem::WriteFile(file, buffer, toWrite, written, overlapped);
    if (done && changed) {
        // A write past the end leaves a gap of zeros: with 10 bytes held, 4 bytes written at 12
        // make 16, and bytes 10 and 11 are zero. `written` must not be null here.
        if (changed->now.size() < at + *written) changed->now.resize(at + *written, '\0');
        changed->now.replace(at, *written, static_cast<const char*>(buffer), *written);
    }
    return done;
}

BOOL PowerCutFileSystem::SetEndOfFile(HANDLE file) {
    const auto found = opens_.find(file);
    Changed* const changed = !cut() && found != opens_.end() ? Dirty(found->second.index, found->second.path) : nullptr;
    const std::size_t at = changed ? PositionOf(file) : 0;
    const BOOL done = FailingFileSystem::SetEndOfFile(file);
    // The pointer becomes the size, so this cuts the bytes or pads them with zeros.
    if (done && changed) changed->now.resize(at, '\0');
    return done;
}

BOOL PowerCutFileSystem::SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) {
    const auto found = opens_.find(file);
    // Called for its record alone: it saves the last-write time from before the change and marks
    // the file, while the bytes stay equal.
    if (!cut() && found != opens_.end()) Dirty(found->second.index, found->second.path);
    return FailingFileSystem::SetFileTime(file, created, accessed, written);
}

BOOL PowerCutFileSystem::FlushFileBuffers(HANDLE file) {
    const BOOL flushed = FailingFileSystem::FlushFileBuffers(file);
    const auto found = opens_.find(file);
    if (flushed && found != opens_.end()) MadeDurable(file, found->second.index);
    return flushed;
}

BOOL PowerCutFileSystem::SetFileInformationByHandle(HANDLE file, int kind, LPVOID information, DWORD size) {
    const auto found = opens_.find(file);
    // `information` is read as a Disposition only once `kind` says it is one.
    const bool removal = kind == kDispositionInfo && static_cast<file_info::Disposition*>(information)->deleteFile;
    if (!cut() && found != opens_.end()) {
        if (kind == kBasicInfo) Dirty(found->second.index, found->second.path);
        // Linked before the mark, because a file waiting to be deleted cannot be opened or linked
        // again. A handle that already has a second name keeps it.
        if (removal && found->second.keep.empty()) found->second.keep = KeepName(found->second.path);
    }
    const BOOL done = FailingFileSystem::SetFileInformationByHandle(file, kind, information, size);
    if (done && removal && found != opens_.end()) found->second.deletePending = true;
    return done;
}

BOOL PowerCutFileSystem::MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    // Both indexes are read before the move: afterwards `from` leads nowhere and `to` leads to the
    // moved file.
    const std::uint64_t moved = cut() ? 0 : IndexAt(from);
    const std::uint64_t replaced = cut() ? 0 : IndexAt(to);
    const std::wstring keep = replaced != 0 ? KeepName(to) : std::wstring();
    const BOOL done = FailingFileSystem::MoveFileExW(from, to, flags);
    if (!done) {
        // The target was not replaced, so its extra link goes again.
        if (!keep.empty()) next_.DeleteFileW(keep.c_str());
        return done;
    }
    names_.push_back({NameChange::Renamed, from, to, moved, replaced, keep});
    // Erase first, then assign: if both names lead to the same file, its entry survives.
    pathOf_.erase(replaced);
    pathOf_[moved] = to;
    // Handles stay open across a rename, and later records read or link the file by path, so their
    // paths must follow it.
    for (auto& [handle, open] : opens_) {
        if (open.index == moved) open.path = to;
    }
    // Comes after the rename was added to the list, so that this rename becomes durable along with
    // the earlier ones.
    if (flags & MOVEFILE_WRITE_THROUGH) DurablePoint();
    return done;
}

BOOL PowerCutFileSystem::DeleteFileW(LPCWSTR name) {
    const std::uint64_t index = cut() ? 0 : IndexAt(name);
    // Without a link made before the call there would be no file left to bring back.
    const std::wstring keep = index != 0 ? KeepName(name) : std::wstring();
    const BOOL done = FailingFileSystem::DeleteFileW(name);
    if (done) {
        names_.push_back({NameChange::RemovedFile, name, L"", index, 0, keep});
        pathOf_.erase(index);
    } else if (!keep.empty()) {
        next_.DeleteFileW(keep.c_str());
    }
    return done;
}

BOOL PowerCutFileSystem::CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security) {
    const BOOL done = FailingFileSystem::CreateDirectoryW(name, security);
    // Undoing this removes the folder, which works only when it is empty; going backwards, Restore
    // has by then undone the files made in it.
    if (done) names_.push_back({NameChange::MadeFolder, name, L"", 0, 0, L""});
    return done;
}

BOOL PowerCutFileSystem::RemoveDirectoryW(LPCWSTR name) {
    const BOOL done = FailingFileSystem::RemoveDirectoryW(name);
    if (done) names_.push_back({NameChange::RemovedFolder, name, L"", 0, 0, L""});
    return done;
}

BOOL PowerCutFileSystem::WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    if (!file || cut()) return FailingFileSystem::WritePrivateProfileStringW(section, key, value, file);
    const bool existed = Exists(next_, file);
    // The record is taken before the platform's writer runs, as it opens the file by itself and no
    // WriteFile passes through here.
    Changed* changed = existed ? Dirty(IndexAt(file), file) : nullptr;
    const BOOL done = FailingFileSystem::WritePrivateProfileStringW(section, key, value, file);
    // Looked up only for a file that was not there before; for one that was, 0 skips the block
    // below.
    const std::uint64_t index = existed ? 0 : IndexAt(file);
    if (index != 0) {
        Changed made;
        made.dirty = true;
        changed = &(changed_[index] = made);
        pathOf_[index] = file;
        names_.push_back({NameChange::MadeFile, file, L"", index, 0, L""});
    }
    // The platform's writer wrote the whole file its own way.
    if (changed) ReadNow(next_, file, &changed->now, nullptr);
    return done;
}

// `random` is used only for Some and may be null otherwise. Names come before data because the
// data step writes to the paths that the undoing leaves in `pathOf_`.
std::string PowerCutFileSystem::Restore(Survival survival, std::mt19937* random) {
    // Gives a number from 0 to `choices` - 1, where the highest stands for the newest state:
    // pick(2) == 1 means new, and Nothing always takes 0.
    const auto pick = [&](unsigned choices) -> unsigned {
        if (survival == Survival::Nothing) return 0;
        if (survival == Survival::Everything) return choices - 1;
        return static_cast<unsigned>((*random)() % choices);
    };
    std::string told;
    // Names: a prefix of those not yet durable survives; the rest are undone, last first.
    const std::size_t survive = pick(static_cast<unsigned>(names_.size() + 1));
    told += std::to_string(survive) + " of " + std::to_string(names_.size()) + " name changes kept";
    // The test comes before the decrement: with 3 changes and 1 kept, it undoes number 2, then
    // number 1. Later changes can rest on earlier ones, so the order must be backwards.
    for (std::size_t i = names_.size(); i-- > survive;) {
        const NameChange& change = names_[i];
        told += "; undone: " + std::string(change.kind == NameChange::MadeFile      ? "made "
                                           : change.kind == NameChange::Renamed     ? "renamed "
                                           : change.kind == NameChange::RemovedFile ? "removed "
                                           : change.kind == NameChange::MadeFolder  ? "made folder "
                                                                                     : "removed folder ") +
                Narrow(NameIn(change.path));
        switch (change.kind) {
            case NameChange::MadeFile:
                (void)next_.SetFileAttributesW(change.path.c_str(), FILE_ATTRIBUTE_NORMAL);
                next_.DeleteFileW(change.path.c_str());
                // Without a path the file is skipped in the data step below.
                pathOf_.erase(change.index);
                break;
            case NameChange::Renamed:
                // The renamed file goes back first, which frees `to` for the file it had replaced.
                next_.MoveFileExW(change.to.c_str(), change.path.c_str(), 0);
                pathOf_[change.index] = change.path;
                if (!change.keep.empty() && next_.MoveFileExW(change.keep.c_str(), change.to.c_str(), 0)) {
                    pathOf_[change.replaced] = change.to;
                }
                break;
            case NameChange::RemovedFile:
                // Moving the link back gives the same file and index, so its data record still
                // applies.
                if (!change.keep.empty() && next_.MoveFileExW(change.keep.c_str(), change.path.c_str(), 0)) {
                    pathOf_[change.index] = change.path;
                }
                break;
            case NameChange::MadeFolder: next_.RemoveDirectoryW(change.path.c_str()); break;
            case NameChange::RemovedFolder: next_.CreateDirectoryW(change.path.c_str(), nullptr); break;
        }
    }
    names_.clear();
    // Data: each sector written since the last flush new or as it was, the size and time either.
    for (auto& [index, changed] : changed_) {
        const auto path = pathOf_.find(index);
        if (!changed.dirty || path == pathOf_.end()) continue;
        std::string now;
        FILETIME nowWritten = {};
        if (!ReadNow(next_, path->second, &now, &nowWritten)) continue;
        const std::string& was = changed.durable;
        const std::size_t longest = std::max(now.size(), was.size());
        // Old or new size, chosen apart from the sectors; equal sizes need no choice.
        const std::size_t size = now.size() == was.size() || pick(2) == 1 ? now.size() : was.size();
        std::string state(size, '\0');
        unsigned lost = 0, sectors = 0;
        // With 600 bytes before and 1100 now, the sectors start at 0, 512 and 1024. If the old
        // size is chosen, the second is filled only up to byte 600 and the third counts in the
        // report but writes nothing.
        for (std::size_t start = 0; start < longest; start += kSector) {
            const std::size_t end = std::min(start + kSector, longest);
            bool differs = false;
            for (std::size_t at = start; at < end && !differs; ++at) {
                // Bytes past either end compare as zeros, so a file grown by zeros alone has no
                // differing sector.
                differs = (at < now.size() ? now[at] : '\0') != (at < was.size() ? was[at] : '\0');
            }
            // Only a differing sector draws a choice; an equal one counts as kept.
            const bool keep = !differs || pick(2) == 1;
            sectors += differs ? 1 : 0;
            lost += keep ? 0 : 1;
            for (std::size_t at = start; at < end && at < size; ++at) {
                const std::string& side = keep ? now : was;
                // A lost sector beyond the old size is filled with zeros when the new size was
                // chosen.
                state[at] = at < side.size() ? side[at] : '\0';
            }
        }
        // The time is chosen on its own, so new bytes can appear under the old time and the
        // reverse.
        const FILETIME written = pick(2) == 1 ? nowWritten : changed.durableWrite;
        // A file already in the chosen state is left untouched.
        if (state != now || CompareFileTime(&written, &nowWritten) != 0) WriteNow(next_, path->second, state, written);
        told += "; " + Narrow(NameIn(path->second)) + ": " + std::to_string(lost) + " of " + std::to_string(sectors) +
                " sectors lost, " + std::to_string(size) + " of " + std::to_string(now.size()) + " bytes";
    }
    // With both records empty, a second call would find nothing to undo.
    changed_.clear();
    return told;
}

}  // namespace sorelune
