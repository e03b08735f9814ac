// Putting back what a cut-off commit changed, and removing what it left.
//
// What is found is untrusted: every program of the user can write the
// temporary folder. So a journal is a FoundFile (a plain file of that
// folder, never a link), applied only with the owner of this run's own
// files, measured against the files before it is read whole, and the whole
// recovery of one start is bounded in time: the files are held and read
// once for every journal, and the save lock is taken only to put files back.
#include "file_commit/recovery.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/code_page.h"
#include "file_commit/file_bytes.h"
#include "file_commit/file_facts.h"
#include "file_commit/file_system.h"
#include "file_commit/found_file.h"
#include "file_commit/found_rules.h"
#include "file_commit/held_read.h"
#include "file_commit/journal.h"
#include "file_commit/journal_format.h"
#include "file_commit/leftovers.h"
#include "file_commit/profile_check.h"
#include "file_commit/profile_value.h"
#include "file_commit/recovery_rules.h"
#include "file_commit/run_folder.h"
#include "file_commit/save_lock.h"
#include "file_commit/torn_file.h"

namespace sorelune {

namespace {

// How long the main program's writes are waited out, once for all the
// files and journals of one recovery, before the files are left for the
// next recovery.
constexpr DWORD kHoldPatienceMs = 1000;
// How long one recovery spends on what it finds; whatever is left then is
// for the next start or save.
constexpr DWORD kFindingBudgetMs = 1000;

// The names of the journals in `folder` that no running tool writes: (name, pending).
std::vector<std::pair<std::wstring, bool>> JournalsOfEndedRuns(const FoundFolder& folder) {
    std::vector<std::pair<std::wstring, bool>> found;
    // A pending journal is written in the run folder, never in the
    // temporary folder itself: a pending name there is none of the tool's,
    // and costs nothing.
    const bool temp = SameName(folder.path(), TempFolder());
    for (const std::wstring& name : folder.Names(temp ? L"sorelune-*.journal" : L"sorelune-*.journal*")) {
        bool pending = false;
        if (RunHasEnded(JournalOwner(name, &pending))) found.emplace_back(name, pending);
    }
    return found;
}

// The set's files during a recovery: held against other writers, under the
// save lock, and read once for all the journals it applies; each journal's put
// back is seen by the next.
class HeldFiles {
public:
    explicit HeldFiles(const FileSet& set) : set_(set), files_(set.files.size()) {}

    // Save lock taken, every file held and read, at the first call; false, then
    // and at every later call, when that could not be had within one wait.
    bool Ready() {
        if (!tried_) {
            tried_ = true;
            ready_ = Hold();
        }
        return ready_;
    }
    // What `file` holds now (nothing: no file there).
    const std::optional<std::string>& Now(const std::string& file) const { return files_[IndexOf(file)].now; }
    // Which file it is, and when it was last written.
    const FileStamp& StampNow(const std::string& file) const { return files_[IndexOf(file)].stamp; }
    // `entry`'s file back to its bytes before the save, or removed where the save made it.
    bool PutBack(const JournalEntry& entry);
    // `entry`'s file forward to its bytes after the save, or made where the save was to make it.
    bool RollForward(const JournalEntry& entry);

private:
    struct File {
        FileHandle hold;
        std::optional<std::string> now;
        FileStamp stamp;
    };
    std::size_t IndexOf(const std::string& file) const;
    bool Hold();
    bool Release();  // false

    const FileSet& set_;
    std::vector<File> files_;
    std::optional<SaveLock> lock_;
    bool tried_ = false;
    bool ready_ = false;
};

std::size_t HeldFiles::IndexOf(const std::string& file) const {
    std::size_t i = 0;
    while (i + 1 < set_.files.size() && set_.files[i] != file) ++i;
    return i;  // a decoded journal names only the set's files
}

bool HeldFiles::Hold() {
    lock_.emplace(kSaveLockPatienceMs);
    if (!lock_->taken()) return Release();
    const Deadline wait(kHoldPatienceMs);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const std::wstring path = Widen(set_.PathOf(set_.files[i]));
        const DWORD attributes = Files().GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD why = GetLastError();
            if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) continue;
            return Release();
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // no file of a save's there
        DWORD why = 0;
        files_[i].hold = OpenShutToWriters(path, GENERIC_READ | GENERIC_WRITE, wait.Left(), &why);
        std::string bytes;
        if (!files_[i].hold || !ReadAllFrom(files_[i].hold.get(), &bytes, &why)) return Release();
        files_[i].now = std::move(bytes);
        files_[i].stamp = StampOfHandle(files_[i].hold.get(), Widen(set_.folder));
        // Which file it is decides what may be moved: not told, nothing is judged.
        if (!files_[i].stamp.Told()) return Release();
    }
    return true;
}

bool HeldFiles::Release() {
    for (File& file : files_) {
        file.hold.reset();
        file.now.reset();
        file.stamp = FileStamp();
    }
    lock_.reset();
    return false;
}

bool HeldFiles::PutBack(const JournalEntry& entry) {
    File& file = files_[IndexOf(entry.file)];
    if (!entry.existed) {
        file.hold.reset();
        if (!Files().DeleteFileW(Widen(set_.PathOf(entry.file)).c_str())) return false;
        file.now.reset();
        file.stamp = FileStamp();
        return true;
    }
    DWORD why = 0;
    // With the time it had: the original as the commit found it.
    if (!file.hold || !WriteWhole(file.hold.get(), entry.before, &why, nullptr, entry.was.lastWrite)) return false;
    file.now = entry.before;
    file.stamp = StampOfHandle(file.hold.get(), Widen(set_.folder));
    return true;
}

bool HeldFiles::RollForward(const JournalEntry& entry) {
    File& file = files_[IndexOf(entry.file)];
    DWORD why = 0;
    if (file.hold) {
        // Written over where it is, so that it stays the same file, whichever method the save took.
        if (!WriteWhole(file.hold.get(), entry.after, &why, nullptr, entry.put.lastWrite)) return false;
        file.stamp = StampOfHandle(file.hold.get(), Widen(set_.folder));
    } else {
        // Not there: made, but never over a file another program made meanwhile.
        FileHandle made(Files().CreateFileW(Widen(set_.PathOf(entry.file)).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!made || !WriteWhole(made.get(), entry.after, &why, nullptr, entry.put.lastWrite)) return false;
        file.stamp = StampOfHandle(made.get(), Widen(set_.folder));
    }
    file.now = entry.after;
    return true;
}

// The keys whose values the save changed in `entry`'s file, each read
// through the platform's reader in the journal's bytes before and after and
// in what the file holds now, from private copies of those bytes; nothing
// where the copies cannot be made.
std::optional<std::vector<KeyOnSides>> SavedKeys(const FileSet& set, const JournalEntry& entry, const std::string& now,
                                                 const std::wstring& tempFolder) {
    // In the run's own folder, under this process's own names for its
    // staged copies: recovery runs before any of those is made.
    RunFolder* const run = tempFolder.empty() ? nullptr : OwnRunFolder();
    if (!run) return std::nullopt;
    const char* const kinds[3] = {"-before", "", "-load"};
    const std::string* const bytes[3] = {&entry.before, &entry.after, &now};
    ReaderCopy copies[3];
    std::string paths[3];
    for (int i = 0; i < 3; ++i) {
        if (!copies[i].Make(run->path() + Widen(StagedNameOf(entry.file.c_str(), kinds[i])), *bytes[i])) {
            return std::nullopt;
        }
        const std::optional<std::string> narrow = NarrowExactly(copies[i].path());
        if (!narrow) return std::nullopt;
        paths[i] = *narrow;
    }
    if (!run->StillOurs()) return std::nullopt;
    const char* section = set.section.c_str();
    std::vector<std::string> names = ReadProfileKeys(paths[0], section);
    for (const std::string& name : ReadProfileKeys(paths[1], section)) {
        const bool listed = std::any_of(names.begin(), names.end(),
                                        [&](const std::string& other) { return lstrcmpiA(other.c_str(), name.c_str()) == 0; });
        if (!listed) names.push_back(name);
    }
    std::vector<KeyOnSides> keys;
    for (const std::string& name : names) {
        KeyOnSides key{ReadProfileValue(paths[0], section, name.c_str()), ReadProfileValue(paths[1], section, name.c_str()),
                       std::string()};
        if (key.before == key.after) continue;
        key.now = ReadProfileValue(paths[2], section, name.c_str());
        keys.push_back(std::move(key));
    }
    // The save's and the load's own copies take these names next: a reader
    // that keeps files by name and time is made to forget these.
    for (const ReaderCopy& copy : copies) {
        (void)Files().WritePrivateProfileStringW(nullptr, nullptr, nullptr, copy.path().c_str());
    }
    // Read where the names led: another program's bytes tell no side.
    if (!run->StillOurs()) return std::nullopt;
    return keys;
}

// Every section the reader lists in the file at `path` holding `bytes`, each once.
std::vector<SectionEntries> ListingOf(const std::wstring& path, const std::string& bytes) {
    std::vector<SectionEntries> listing;
    if (bytes.empty()) return listing;
    for (const std::wstring& name : ReadProfileSectionNames(path, bytes.size() + 16)) {
        const bool listed = std::any_of(listing.begin(), listing.end(),
                                        [&](const SectionEntries& other) { return SameName(other.name, name); });
        if (!listed) listing.push_back({name, ReadProfileSection(path, name.c_str(), bytes.size() + 16)});
    }
    return listing;
}

// What RepairOf makes of a file written since.
struct Repair {
    bool torn = false;  // written from the commit's half-written bytes, as far as its bytes tell
    std::optional<std::string> bytes;  // repaired, where that can be told for certain
};

// A file that the commit left half written and another program wrote since
// (TornOrigins): the bytes before with that program's writes made again
// through the platform's writer, where every half-written state it can have
// started from gives the same answer; nothing where none or several do.
// Read and written on private copies in the run's folder.
Repair RepairOf(const JournalEntry& entry, const std::string& now, const std::wstring& tempFolder) {
    const std::vector<std::string> origins = TornOrigins(entry.before, entry.after, now);
    Repair repair;
    // Torn at more sectors than one, it holds a line that tells so, and no state is found to repair it from.
    repair.torn = !origins.empty() || HoldsTornLine(entry.before, entry.after, now);
    RunFolder* const run = tempFolder.empty() || origins.empty() ? nullptr : OwnRunFolder();
    if (!run) return repair;
    const auto copyPath = [&](std::size_t i) {
        const char* const kinds[3] = {"-torn-now", "-torn-from", "-torn-repaired"};
        return run->path() + Widen(StagedNameOf(entry.file.c_str(), kinds[i]));
    };
    ReaderCopy nowCopy;
    if (!nowCopy.Make(copyPath(0), now)) return repair;
    const std::vector<SectionEntries> nowListing = ListingOf(nowCopy.path(), now);
    std::optional<std::string> answer;
    bool certain = true;
    for (std::size_t i = 0; i < origins.size() && certain; ++i) {
        ReaderCopy origin, repaired;
        if (!origin.Make(copyPath(1), origins[i]) || !repaired.Make(copyPath(2), entry.before)) return repair;
        const std::optional<std::vector<SectionWrite>> writes =
            WritesBetween(ListingOf(origin.path(), origins[i]), nowListing);
        if (!writes) continue;
        for (const SectionWrite& write : *writes) {
            if (!Files().WritePrivateProfileStringW(write.section.c_str(), write.key.c_str(), write.value.c_str(),
                                                    repaired.path().c_str())) {
                return repair;
            }
        }
        std::string bytes;
        DWORD why = 0;
        if (!ReadAll(repaired.path(), &bytes, &why)) return repair;
        certain = !answer || *answer == bytes;
        answer = std::move(bytes);
        // The next origin's copies take these names: the reader is made to forget them.
        for (const ReaderCopy* copy : {&origin, &repaired}) {
            (void)Files().WritePrivateProfileStringW(nullptr, nullptr, nullptr, copy->path().c_str());
        }
    }
    (void)Files().WritePrivateProfileStringW(nullptr, nullptr, nullptr, nowCopy.path().c_str());
    // Read where the names led: another program's bytes repair nothing.
    if (certain && run->StillOurs()) repair.bytes = std::move(answer);
    return repair;
}

// The side each file of a journal stands on; a file written since is told
// by its keys, one written from the commit's half-written bytes is
// repaired (`repairs`, for each file, its bytes once repaired).
std::vector<FileSide> SidesOf(const FileSet& set, const std::vector<JournalEntry>& entries,
                              const std::vector<std::optional<std::string>>& now, const std::vector<FileStamp>& stamps,
                              const std::wstring& tempFolder, std::vector<std::string>* repairs) {
    std::vector<FileSide> sides;
    repairs->assign(entries.size(), std::string());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::optional<std::vector<KeyOnSides>> keys = std::vector<KeyOnSides>();
        if (WrittenSince(entries[i], now[i], stamps[i])) {
            // Torn only where the commit wrote it in place: the same file.
            if (IsOneOfItsFiles(entries[i], stamps[i])) {
                Repair repair = RepairOf(entries[i], *now[i], tempFolder);
                // Half written and not to be told for certain: its keys
                // would tell a side while it holds bytes of neither.
                if (repair.torn && !repair.bytes) {
                    sides.push_back(FileSide::Unknown);
                    continue;
                }
                if (repair.bytes) {
                    (*repairs)[i] = std::move(*repair.bytes);
                    sides.push_back(FileSide::TornWritten);
                    continue;
                }
            }
            keys = SavedKeys(set, entries[i], *now[i], tempFolder);
        }
        sides.push_back(keys ? SideOf(entries[i], now[i], *keys, stamps[i]) : FileSide::Unknown);
    }
    return sides;
}

// Each file moved as the plan says; true when every move was made. A file
// to repair is put back to the bytes before of its entry in `entries`,
// which are its repaired bytes (see Recover).
bool CarryOut(HeldFiles& held, const std::vector<JournalEntry>& entries, const RecoveryPlan& plan) {
    bool done = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FileMove move = plan.moves[i];
        if (move == FileMove::PutBack || move == FileMove::Repair) done = held.PutBack(entries[i]) && done;
        if (plan.moves[i] == FileMove::RollForward) done = held.RollForward(entries[i]) && done;
    }
    return done;
}

// Brings one journal's files to one side; true when nothing of it is left
// to do, false where it stays for a later recovery.
bool Recover(HeldFiles& held, const FileSet& set, const std::vector<JournalEntry>& entries,
             const std::wstring& filesFolder, const std::wstring& tempFolder) {
    std::vector<std::optional<std::string>> now;
    std::vector<FileStamp> stamps;
    for (const JournalEntry& entry : entries) {
        now.push_back(held.Now(entry.file));
        stamps.push_back(held.StampNow(entry.file));
    }
    if (SaveWasWhole(entries, now, stamps)) return true;
    std::vector<std::string> repairs;
    const RecoveryPlan plan = PlanRecovery(SidesOf(set, entries, now, stamps, tempFolder, &repairs));
    if (plan.keepJournal) return false;
    // A repair writes bytes of neither side of this journal over the file.
    // A journal of its own goes first, with the file as it is for its bytes
    // after and the repaired ones for before, so that a recovery cut off in
    // the middle of the repair is recovered in turn; it goes once every
    // file is moved, and this journal after it.
    std::vector<JournalEntry> moved = entries;
    std::optional<Journal> repairing;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (plan.moves[i] != FileMove::Repair) continue;
        moved[i] = JournalEntry(entries[i].file, true, SaveMethod::InPlace, std::move(repairs[i]), *now[i], stamps[i],
                                stamps[i]);
        if (!repairing) repairing.emplace(Widen(set.folder), tempFolder);
    }
    if (repairing) {
        std::vector<JournalPart> parts;
        for (const JournalEntry& entry : moved) parts.push_back(PartOf(entry));
        DWORD why = 0;
        if (!repairing->Write(filesFolder, parts, &why)) return false;  // nothing moved
    }
    const bool done = CarryOut(held, moved, plan);
    if (!done && repairing) repairing->Keep();
    return done;
}

// The set's files' sizes now, for the bounds on their journals.
std::vector<std::uint64_t> SizesNow(const FileSet& set) {
    std::vector<std::uint64_t> sizes(set.files.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (Files().GetFileAttributesExW(Widen(set.PathOf(set.files[i])).c_str(), GetFileExInfoStandard, &data) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            sizes[i] = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        }
    }
    return sizes;
}

// One folder's journals: those that are not whole, or only pending, go at
// once; those that are whole are applied on the held files, and go once
// nothing of theirs is left to undo. Anything but a plain file of this
// run's owner is left as it is.
// `other`: the other folder, whose own files' owner counts where no file can be made in this one.
// `tempFolder`: where the reader's private copies go.
// `filesFolder`: the final path of the set's folder, which a journal must name to be applied.
// Journals whose files' side could not be told are added to `left`.
void RecoverIn(FoundFolder& folder, FoundFolder& other, const FileSet& set, const std::vector<std::uint64_t>& sizes,
               const std::wstring& filesFolder, HeldFiles& held, Deadline& budget, const std::wstring& tempFolder,
               std::vector<LeftJournal>* left) {
    for (const auto& [name, pending] : JournalsOfEndedRuns(folder)) {
        if (budget.Passed()) return;
        FoundFile journal(folder, name);
        if (!journal.plain()) continue;
        const std::string& ownOwner = folder.OwnOwner().empty() ? other.OwnOwner() : folder.OwnOwner();
        if (!IsOwnStanding(journal.Owner(), ownOwner)) continue;
        std::string bytes;
        // Pending: never renamed into place, so no original changed after it.
        // Not whole: cut off while it was written, before any original changed.
        const bool whole = !pending && JournalLengthsFit(journal.size(), set.files, sizes, journal) && journal.ReadWhole(&bytes);
        // A read the system refused tells nothing of the journal: it stays for a later start.
        if (journal.unreadable()) continue;
        if (!whole) {
            journal.Remove();
            continue;
        }
        std::wstring journalFolder;
        const std::optional<std::vector<JournalEntry>> entries = DecodeJournal(bytes, set.files, &journalFolder);
        bytes = std::string();
        if (!entries) {
            journal.Remove();
            continue;
        }
        // A journal of the same files' names in another folder is another
        // install's: never applied here, and left for it.
        if (!SameName(journalFolder, filesFolder)) continue;
        // The waits for the save lock and the files are bounded by themselves.
        const DWORD waitStart = GetTickCount();
        const bool ready = held.Ready();
        budget.Extend(GetTickCount() - waitStart);
        // Under the save lock, a journal still there is one no other commit has recovered meanwhile.
        if (!ready || !journal.StillNamed()) continue;
        if (Recover(held, set, *entries, filesFolder, tempFolder)) {
            journal.Remove();
        } else {
            left->push_back({folder.path(), name, journal.Stamp()});
        }
    }
}

}  // namespace

std::vector<LeftJournal> RecoverAndTidy(const FileSet& set, const std::wstring& tempFolder) {
    Deadline budget(kFindingBudgetMs);
    const std::vector<std::uint64_t> sizes = SizesNow(set);
    const std::wstring filesFolder = FinalPathOfFolder(Widen(set.folder));
    FoundFolder folders[] = {FoundFolder(Widen(set.folder)), FoundFolder(tempFolder)};
    std::vector<LeftJournal> left;
    {
        HeldFiles held(set);
        RecoverIn(folders[0], folders[1], set, sizes, filesFolder, held, budget, tempFolder, &left);
        RecoverIn(folders[1], folders[0], set, sizes, filesFolder, held, budget, tempFolder, &left);
    }
    // After the journals: the copies of ended runs are no longer the only
    // record of what their files held. Beside the files; in the temporary
    // folder, in the run folders ended runs left.
    for (const std::string& file : set.files) RemoveLeftovers(folders[0], file.c_str(), budget);
    RemoveEndedRunFolders(tempFolder, folders[1].OwnOwner(), budget);
    return left;
}

bool Supersede(const LeftJournal& journal, DWORD* error) {
    FoundFolder folder(journal.folder);
    FoundFile found(folder, journal.name);
    // Gone already, or no longer the file that was judged: not this one's to remove.
    if (!found.plain() || !found.Stamp().SameFile(journal.stamp)) return true;
    if (found.Remove()) return true;
    *error = GetLastError();
    return false;
}

}  // namespace sorelune
