// The recovery's rules.
#include "file_commit/recovery_rules.h"

#include <algorithm>

namespace sorelune {

namespace {

// The unit a disk writes whole: a write that a power cut interrupts holds,
// sector by sector, its new bytes or what was there.
constexpr std::size_t kSector = 512;

// `head`'s first bytes, then from some point on what `rest` holds there.
bool IsSplice(const std::string& head, const std::string& rest, const std::string& file) {
    const std::string extended = rest.size() < head.size() ? rest + head.substr(rest.size()) : rest;
    if (file.size() < rest.size() || file.size() > extended.size()) return false;
    std::size_t common = 0;  // how far `file` starts as `head`
    while (common < file.size() && common < head.size() && file[common] == head[common]) ++common;
    std::size_t split = file.size();  // from where on `file` is what `extended` holds
    while (split > 0 && file[split - 1] == extended[split - 1]) --split;
    return split <= common;
}

// Each sector of `file`, by its offset, as the one side or the other holds
// it there: a write of one over the other that reached the disk only in
// some of its sectors, in any order, as a power cut leaves it. Each side
// is taken as long as the longer (the other's bytes past its end, as the
// reserved space or a shrink not yet made leaves them), and past the shorter length
// a sector may hold zeros: the file made longer, its new bytes not yet on
// the disk.
bool IsTornAtSectors(const std::string& before, const std::string& after, const std::string& file) {
    const std::string& longer = before.size() < after.size() ? after : before;
    const std::size_t shorter = std::min(before.size(), after.size());
    if (file.size() < shorter || file.size() > longer.size()) return false;
    const auto byteOf = [&](const std::string& side, std::size_t at) { return at < side.size() ? side[at] : longer[at]; };
    for (std::size_t start = 0; start < file.size(); start += kSector) {
        const std::size_t end = std::min(start + kSector, file.size());
        bool asBefore = true, asAfter = true, zeroedBefore = true, zeroedAfter = true;
        for (std::size_t at = start; at < end; ++at) {
            const char b = byteOf(before, at), a = byteOf(after, at), now = file[at];
            asBefore = asBefore && now == b;
            asAfter = asAfter && now == a;
            const bool zero = at >= shorter && now == '\0';
            zeroedBefore = zeroedBefore && (at < shorter ? now == b : zero);
            zeroedAfter = zeroedAfter && (at < shorter ? now == a : zero);
        }
        if (!asBefore && !asAfter && !zeroedBefore && !zeroedAfter) return false;
    }
    return true;
}

}  // namespace

bool IsCutOffState(const std::string& before, const std::string& after, const std::string& file) {
    return file == after || file == before || IsSplice(after, before, file) || IsSplice(before, after, file) ||
           IsTornAtSectors(before, after, file);
}

bool IsOneOfItsFiles(const JournalEntry& entry, const FileStamp& stamp) {
    return (entry.existed && stamp.SameFile(entry.was)) || stamp.SameFile(entry.put);
}

bool IsOld(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp) {
    if (!entry.existed) return !now;
    return now && *now == entry.before && stamp == entry.was;
}

bool IsNew(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp) {
    return now && *now == entry.after && stamp == entry.put;
}

bool IsCutOff(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp) {
    return now && entry.existed && *now != entry.before && *now != entry.after && IsOneOfItsFiles(entry, stamp) &&
           IsCutOffState(entry.before, entry.after, *now);
}

Recovery RecoveryOf(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp) {
    if (!now) return Recovery::Leave;  // removed since: nothing of the save's to undo
    return IsNew(entry, now, stamp) || IsCutOff(entry, now, stamp) ? Recovery::PutBack : Recovery::Leave;
}

bool SaveWasWhole(const std::vector<JournalEntry>& entries, const std::vector<std::optional<std::string>>& now,
                  const std::vector<FileStamp>& stamps) {
    if (entries.size() != now.size()) return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!IsNew(entries[i], now[i], i < stamps.size() ? stamps[i] : FileStamp())) return false;
    }
    return true;
}

bool WrittenSince(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp) {
    if (!now || entry.before == entry.after) return false;
    if (IsOld(entry, now, stamp)) return false;
    return RecoveryOf(entry, now, stamp) == Recovery::Leave;
}

FileSide SideOf(const JournalEntry& entry, const std::optional<std::string>& now, const std::vector<KeyOnSides>& keys,
                const FileStamp& stamp) {
    if (entry.existed && entry.before == entry.after) return FileSide::Either;
    if (!now) return entry.existed ? FileSide::Unknown : FileSide::Old;  // removed since, or never made
    if (IsNew(entry, now, stamp)) return FileSide::New;
    if (IsOld(entry, now, stamp)) return FileSide::Old;
    if (!WrittenSince(entry, now, stamp)) return FileSide::CutOff;
    if (keys.empty()) return FileSide::Either;
    const auto all = [&](std::string KeyOnSides::*side) {
        return std::all_of(keys.begin(), keys.end(), [&](const KeyOnSides& key) { return key.now == key.*side; });
    };
    if (all(&KeyOnSides::after)) return FileSide::WrittenNew;
    if (all(&KeyOnSides::before)) return FileSide::WrittenOld;
    return FileSide::Unknown;  // some keys on one side, some on the other, or written over by it
}

RecoveryPlan PlanRecovery(const std::vector<FileSide>& sides) {
    const auto any = [&](FileSide side) { return std::find(sides.begin(), sides.end(), side) != sides.end(); };
    RecoveryPlan plan;
    plan.moves.assign(sides.size(), FileMove::Leave);
    const bool backward = any(FileSide::WrittenOld) || any(FileSide::TornWritten);
    if (any(FileSide::Unknown) || (any(FileSide::WrittenNew) && backward)) {
        plan.keepJournal = true;
        return plan;
    }
    const bool forward = any(FileSide::WrittenNew);
    const bool whole = !backward && !any(FileSide::Old) && !any(FileSide::CutOff);
    if (whole && !forward) return plan;  // only the journal's removal was cut off
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const FileSide side = sides[i];
        if (side == FileSide::TornWritten) plan.moves[i] = FileMove::Repair;
        if (forward && (side == FileSide::Old || side == FileSide::CutOff)) plan.moves[i] = FileMove::RollForward;
        if (!forward && (side == FileSide::New || side == FileSide::CutOff)) plan.moves[i] = FileMove::PutBack;
    }
    return plan;
}

}  // namespace sorelune
