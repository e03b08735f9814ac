// The names of the files a save of the tool's makes, and the removal of
// the leftovers: those that runs ended in the middle of a save left behind.
#pragma once

#include <windows.h>

#include <string>

#include "base/deadline.h"
#include "file_commit/found_file.h"

namespace sorelune {

// The name a save stages `file` under, beside it or in the run's own folder
// (RunFolder), of this process only, so that two windows saving at once never
// meet and a copy left by a run that was ended can be told by its id.
// `kind` tells apart the files of one save: "" for the copy that is
// written, "-before" for the original's bytes as they were read; "-load"
// is the load's copy of those bytes.
std::string StagedNameOf(const char* file, const char* kind = "");

// True when `pid`, named in a file of a save's, no longer runs the tool (or
// is this process's own, left by an earlier process that had it); false
// for 0, which no such name holds.
bool RunHasEnded(DWORD pid);

// Staged copies of `file` in `folder` (the INI files' own; in the temporary
// folder they live in run folders, see RemoveEndedRunFolders) that a run
// of the tool left when it was ended in the middle of a save, as long as
// `budget` lasts. A copy of a save going on in another window is not
// touched, nor anything but a plain file of that folder, and nothing is
// said of what could not be removed.
void RemoveLeftovers(const FoundFolder& folder, const char* file, const Deadline& budget);

}  // namespace sorelune
