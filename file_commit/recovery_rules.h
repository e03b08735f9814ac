// What a recovery makes of the files a cut-off commit left: pure rules, no calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_commit/journal_format.h"

namespace sorelune {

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
