// The recovery of commits that were cut off (the tool ended by force, a
// power cut) in the middle, and the removal of what they left.
#pragma once

#include <string>

#include "file_commit/commit.h"

namespace sorelune {

// Recovers every save that a run of the tool left cut off: each journal in
// the set's folder and `tempFolder` whose process is no longer a running sorelune.exe. A file that
// holds what a cut-off save can leave is put back to its bytes before the
// save, then the journal goes; a file that holds anything else was changed
// by another program since and is left as it is. Where every file already
// holds what the save was to make of it, the save was whole and is kept.
// A journal that is not whole (cut off while it was written) only goes.
// Then the staged copies of ended runs go (see RemoveLeftovers). Run it
// with the save's turn taken.
void RecoverAndTidy(const FileSet& set, const std::wstring& tempFolder);

}  // namespace sorelune
