// The rules for files found where journals and staged copies live.
#include "file_commit/found_rules.h"

#include <windows.h>

namespace sorelune {

bool IsPlainFileThere(const FoundFacts& facts) {
    return !(facts.attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) &&
           facts.links == 1 && facts.atFoundPath;
}

bool IsOwnStanding(const std::string& journalOwner, const std::string& ownOwner) {
    return !ownOwner.empty() && journalOwner == ownOwner;
}

}  // namespace sorelune
