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

// CRC-32 (the polynomial of zip and PNG).
std::uint32_t Crc32(const std::string& bytes);

// The journal's bytes: the entries, then their length and a checksum over
// all before it, so that a journal cut off while it was written is told apart.
std::string EncodeJournal(const std::vector<JournalEntry>& entries);

// The entries, or nothing for bytes that are not a whole journal of this
// tool's (cut off, damaged, another format, a name that is not one of
// `files`): such a journal is never used to write over a file.
std::optional<std::vector<JournalEntry>> DecodeJournal(const std::string& bytes,
                                                       const std::vector<std::string>& files);

// The name of a save's journal, of its process: "sorelune-<pid>.journal";
// one being written is `pending` (".journal.new").
std::wstring JournalNameOf(DWORD pid, bool pending = false);
// The process id in such a name, or 0 when `name` is not one.
DWORD JournalOwner(const std::wstring& name, bool* pending = nullptr);

}  // namespace sorelune
