// The names of the files a save of the tool's makes, and the removal of
// those that runs ended in the middle of a save left behind.
#pragma once

#include <string>

namespace sorelune {

// The name a save stages `file` under, beside it or in the temporary
// folder, of this process only, so that two windows saving at once never
// meet and a copy left by a run that was ended can be told by its id.
// `kind` tells apart the files of one save: "" for the copy that is
// written, "-before" for the original's bytes as they were read; "-load"
// is the load's copy of those bytes.
std::string StagedNameOf(const char* file, const char* kind = "");

// Staged copies of `file` in `folder` that a run of the tool left when it
// was ended in the middle of a save. A copy of a save going on in another
// window is not touched, and nothing is said of what could not be removed.
void RemoveLeftovers(const std::wstring& folder, const char* file);

}  // namespace sorelune
