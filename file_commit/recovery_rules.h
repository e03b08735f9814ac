// What a recovery makes of the files a cut-off commit left: pure rules, no calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_commit/journal_format.h"

namespace sorelune {

// True when `file` holds one of the states that writing `after` over
// `before` in place (or `before` back over `after`) leaves when cut off at
// any moment. The whole of either counts, and two kinds of half-written:
// - a process ended in the middle: the one's first bytes, then what the
//   other (extended past its end by the first's own bytes, as space reserved at
//   the end leaves it) holds from there, up to at least the other's own
//   length;
// - a power cut before the write was flushed: each 512-byte sector, by its
//   offset, as the one or the other holds it there (each extended to the
//   longer's length by the longer's bytes; past the shorter length, zeros
//   count too), whatever the sectors' order, and the file as long as either
//   side or anything between.
bool IsCutOffState(const std::string& before, const std::string& after, const std::string& file);

// A file as the journal's own history knows it, by its stamp now (see
// FileStamp): the original the commit staged from, holding the bytes before
// with the time it had then; the file the commit put, holding the bytes
// after with the commit's mark; or, in between, the commit's own cut-off
// bytes in one of those two files. The same bytes in another file, or with
// another time, were written since: by another program, or by a later save.
bool IsOld(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp);
bool IsNew(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp);
bool IsCutOff(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp);
// One of those two files, whatever it holds.
bool IsOneOfItsFiles(const JournalEntry& entry, const FileStamp& stamp);

enum class Recovery {
    Leave,    // already as before, or changed by another program since: not touched
    PutBack,  // back to the bytes before (removed, where the save made it)
};

// What a recovery does with one file, given what it holds now (nothing: no
// file there).
Recovery RecoveryOf(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp = {});

// True when every file holds what the save was to make of it: it was cut off
// only before its journal was removed, and is kept.
bool SaveWasWhole(const std::vector<JournalEntry>& entries, const std::vector<std::optional<std::string>>& now,
                  const std::vector<FileStamp>& stamps = {});

// The two files are to agree: both as before the commit, or both as after
// it. Where another program wrote a file since the cut-off, that file can
// no longer be put back or forward without losing its write; its keys tell
// which side it stands on, and the others follow it there.

// Where one file of a cut-off commit stands now.
enum class FileSide {
    Old,         // as before the commit (no file, where the commit was to make it)
    New,         // the commit's bytes after
    CutOff,      // in between, as only the commit's own writes leave it
    Either,      // the commit changed nothing in it that tells the sides apart
    WrittenOld,  // written by another program since, the commit's keys as they were before it
    WrittenNew,  // written by another program since, the commit's keys as it wrote them
    // Left half written by the commit, then written by another program from
    // those bytes: put back to the bytes before with that program's keys
    // written again, it stands on the old side.
    TornWritten,
    Unknown,     // written or removed since, and which side it stands on cannot be told
};

// One key whose value the commit changed in a file, through the platform's
// reader: in the journal's bytes before and after, and in the file now.
struct KeyOnSides {
    std::string before;
    std::string after;
    std::string now;
};

// True when the file holds none of the states that the commit itself
// leaves, and the commit changed it: another program wrote it since, and
// only its keys can tell its side.
bool WrittenSince(const JournalEntry& entry, const std::optional<std::string>& now, const FileStamp& stamp = {});

// The side a file stands on; `keys` (the keys whose values differ between
// the journal's before and after) count only where WrittenSince.
FileSide SideOf(const JournalEntry& entry, const std::optional<std::string>& now, const std::vector<KeyOnSides>& keys,
                const FileStamp& stamp = {});

enum class FileMove {
    Leave,
    PutBack,      // to the bytes before (removed, where the commit made it)
    RollForward,  // to the bytes after (made, where the commit was to make it)
    Repair,       // a TornWritten file: to the bytes before with the other program's keys written again
};

struct RecoveryPlan {
    std::vector<FileMove> moves;  // for each file, in the journal's order
    // Which side cannot be told (a file of unknown side, or files written
    // on both sides): nothing moves, and the journal stays for a later start.
    bool keepJournal = false;
};

// What recovery does with each file, given the side each stands on: a
// file written on the new side takes the others forward, one written on
// the old side (or torn, then written) takes them back; with no other
// program's write, every file new or Either was a whole commit and nothing
// moves, else they go back. Never one file put back or forward alone while
// the other keeps its side, and a torn file is repaired only where the
// others go back: never left half written while the journal goes.
RecoveryPlan PlanRecovery(const std::vector<FileSide>& sides);

}  // namespace sorelune
