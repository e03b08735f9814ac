// The save's rollback journal as bytes, and what a recovery makes of a file
// a cut-off save left: pure rules, no calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings_store/save_way.h"

namespace sorelune {

// One INI file of a save: its bytes before and after, and how it goes in place.
struct JournalEntry {
    std::string file;  // one of kIniFiles, nothing else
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
// tool's (cut off, damaged, another format, a name that is not one of the
// two INI files): such a journal is never used to write over a file.
std::optional<std::vector<JournalEntry>> DecodeJournal(const std::string& bytes);

// The name of a save's journal, of its process: "sorelune-<pid>.journal";
// one being written is `pending` (".journal.new").
std::wstring JournalNameOf(DWORD pid, bool pending = false);
// The process id in such a name, or 0 when `name` is not one.
DWORD JournalOwner(const std::wstring& name, bool* pending = nullptr);

// True when `file` holds one of the states that writing `after` over
// `before` in place (or `before` back over `after`) leaves when cut off at
// any moment: the one's first bytes, then what the other (extended past its
// end by the first's own bytes, as room taken at the end leaves it) holds
// from there, up to at least the other's own length. The whole of either
// counts too.
bool IsCutOffState(const std::string& before, const std::string& after, const std::string& file);

enum class Recovery {
    Leave,    // already as before, or changed by another program since: not touched
    PutBack,  // back to the bytes before (removed, where the save made it)
};

// What a recovery does with one file, given what it holds now (nothing: no
// file there).
Recovery RecoveryOf(const JournalEntry& entry, const std::optional<std::string>& now);

// True when every file holds what the save was to make of it: it was cut off
// only before its journal was removed, and is kept.
bool SaveWasWhole(const std::vector<JournalEntry>& entries, const std::vector<std::optional<std::string>>& now);

}  // namespace sorelune
