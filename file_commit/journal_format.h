// The commit's rollback journal as bytes, and its name: pure rules, no calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_commit/save_method.h"

namespace sorelune {

// Which file a name leads to, and when it was last written, as the
// platform tells them through a handle of it; zeros where it could not tell.
struct FileStamp {
    std::uint32_t volume = 0;     // the volume's serial number
    std::uint64_t index = 0;      // the file's index on that volume
    std::uint64_t lastWrite = 0;  // its last-write time, a FILETIME
    bool SameFile(const FileStamp& other) const { return volume == other.volume && index == other.index; }
    // False for the zeros of a file the platform would not tell of.
    bool Told() const { return volume != 0 && index != 0; }
    bool operator==(const FileStamp& other) const { return SameFile(other) && lastWrite == other.lastWrite; }
};

// One INI file of a save: its bytes before and after, how it goes in place,
// and the file each of them is in, so that a journal is applied only to the
// very files of its own history.
struct JournalEntry {
    JournalEntry() = default;
    JournalEntry(std::string file, bool existed, SaveMethod method, std::string before, std::string after,
                 FileStamp was = {}, FileStamp put = {})
        : file(std::move(file)), existed(existed), method(method), before(std::move(before)), after(std::move(after)),
          was(was), put(put) {}

    std::string file;  // one of the commit's files, nothing else
    bool existed = false;  // false: the save makes it
    SaveMethod method = SaveMethod::InPlace;
    std::string before;
    std::string after;
    FileStamp was;  // the original as the bytes before were read from it (zeros where there was none)
    // The file the bytes after go into (the copy renamed in, or the original
    // itself), with the last-write time the save gives it once they are in.
    FileStamp put;
};

// An entry as the journal is written from it: the bytes where they are,
// not copied.
struct JournalPart {
    const std::string* file;
    bool existed;
    SaveMethod method;
    const std::string* before;
    const std::string* after;
    FileStamp was;
    FileStamp put;
};
inline JournalPart PartOf(const JournalEntry& entry) {
    return {&entry.file, entry.existed, entry.method, &entry.before, &entry.after, entry.was, entry.put};
}

// The journal's bytes: the final path of the folder the files are in (empty
// where the platform cannot tell it), the entries, then their length and a
// checksum over all before it (CRC-32), so that a journal cut off while it
// was written is told apart.
std::string EncodeJournalParts(const std::wstring& folder, const std::vector<JournalPart>& entries);
// The same of entries that hold their bytes.
std::string EncodeJournal(const std::vector<JournalEntry>& entries, const std::wstring& folder = std::wstring());

// The entries, or nothing for bytes that are not a whole journal of this
// tool's (cut off, damaged, another format, a name that is not one of
// `files`): such a journal is never used to write over a file. `folder`,
// where given, gets the final path of the folder its files were in.
std::optional<std::vector<JournalEntry>> DecodeJournal(const std::string& bytes, const std::vector<std::string>& files,
                                                       std::wstring* folder = nullptr);

// The most bytes of one file that a journal may hold, before or after:
// twice the file as it stands (the platform's writer may add a line end to
// every line) and space for what the values and the writer's tidying can add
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

// `value` in decimal digits, as the names of the tool's files carry a
// process id (by hand: the wide formatting of the C library would add its
// whole printf to the exe).
std::wstring DigitsOf(unsigned long value);
// The number in the up to ten digits at `at` of `text`; `*end` gets where
// they end (`at` where there are none).
unsigned long long DigitsAt(const std::wstring& text, std::size_t at, std::size_t* end);

// The name of a save's journal, of its process: "sorelune-<pid>.journal";
// one being written is `pending` (".journal.new"). Where that name is taken
// by something a journal cannot replace, the `other`th name after it:
// "sorelune-<pid>-<other>.journal".
std::wstring JournalNameOf(DWORD pid, bool pending = false, unsigned other = 0);
// The process id in any of those names, or 0 when `name` is not one.
DWORD JournalOwner(const std::wstring& name, bool* pending = nullptr);

}  // namespace sorelune
