// The commit's rollback journal as bytes, and its name: pure rules, no calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_commit/save_way.h"

namespace sorelune {

// One INI file of a save: its bytes before and after, and how it goes in place.
struct JournalEntry {
    std::string file;  // one of the commit's files, nothing else
    bool existed = false;  // false: the save makes it
    PlaceWay way = PlaceWay::InPlace;
    std::string before;
    std::string after;
};

// An entry as the journal is written from it: the bytes where they are,
// not copied.
struct JournalPart {
    const std::string* file;
    bool existed;
    PlaceWay way;
    const std::string* before;
    const std::string* after;
};
inline JournalPart PartOf(const JournalEntry& entry) {
    return {&entry.file, entry.existed, entry.way, &entry.before, &entry.after};
}

// The journal's bytes: the entries, then their length and a checksum over
// all before it (CRC-32), so that a journal cut off while it was written is
// told apart.
std::string EncodeJournalParts(const std::vector<JournalPart>& entries);
// The same of entries that hold their bytes.
std::string EncodeJournal(const std::vector<JournalEntry>& entries);

// The entries, or nothing for bytes that are not a whole journal of this
// tool's (cut off, damaged, another format, a name that is not one of
// `files`): such a journal is never used to write over a file.
std::optional<std::vector<JournalEntry>> DecodeJournal(const std::string& bytes,
                                                       const std::vector<std::string>& files);

// The most bytes of one file that a journal may hold, before or after:
// twice the file as it stands (the platform's writer may add a line end to
// every line) and room for what the values and the writer's tidying can add
// or take away.
std::uint64_t JournalTextLimit(std::uint64_t sizeNow);

// The most bytes a journal of files that hold `sizesNow` bytes each now
// (0 where there is none) may take: a file larger than that is not whole.
std::uint64_t JournalSizeLimit(const std::vector<std::uint64_t>& sizesNow);

// Reads `count` bytes at `offset` of a journal's file, all of them or none.
class JournalPeek {
public:
    virtual bool Read(std::uint64_t offset, std::size_t count, std::string* bytes) = 0;

protected:
    ~JournalPeek() = default;
};

// True when a journal's file of `size` bytes is no larger than a journal of
// `files` (holding `sizesNow` bytes each now) may be, starts as one and
// declares lengths that fit both: each text within its file's limit, and all
// of them and the trailer's length exactly filling the file. Reads only the
// fixed fields, so that nothing is read whole before it is known to fit;
// the checksum and the flags' values are the decoding's to check.
bool JournalLengthsFit(std::uint64_t size, const std::vector<std::string>& files,
                       const std::vector<std::uint64_t>& sizesNow, JournalPeek& peek);

// The name of a save's journal, of its process: "sorelune-<pid>.journal";
// one being written is `pending` (".journal.new").
std::wstring JournalNameOf(DWORD pid, bool pending = false);
// The process id in such a name, or 0 when `name` is not one.
DWORD JournalOwner(const std::wstring& name, bool* pending = nullptr);

}  // namespace sorelune
