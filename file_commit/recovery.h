// The recovery of commits that were cut off (the tool ended by force, a
// power cut) in the middle, and the removal of what they left.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "file_commit/commit.h"
#include "file_commit/journal_format.h"

namespace sorelune {

// A journal that a recovery read whole and left where it was found: its
// folder (with the closing backslash), its name there, and which file it is.
struct LeftJournal {
    std::wstring folder;
    std::wstring name;
    FileStamp stamp;
};

// Recovers every save that a run of the tool left cut off: each journal in
// the set's folder and `tempFolder` whose process is no longer a running
// sorelune.exe, and that names the set's own folder (one of another folder
// is left as it is). Its files are brought to one side (recovery_rules.h),
// moving only a file that is still one of the save's own files as the save
// left it: one that holds what a cut-off save can leave is put back to its
// bytes before the save, or, where another program has since written a
// file that holds the save's new values, rolled forward to its bytes
// after; one another program wrote is left as it is, but for one it wrote
// from the save's half-written bytes, which is repaired (torn_file.h).
// Where every file already holds what the save was to make of it, the save
// was whole and is kept. Then the journal goes; where the side cannot be
// told, nothing is moved and the journal stays for a later start or the
// next commit. A journal that is not whole (cut off while it was written),
// or larger than any journal of the set's files as they stand, only goes.
// Only a plain file of its folder whose owner is the one this process's
// own files get there is read, applied or removed; anything else found
// under a journal's name is left as it is. Then the staged copies of ended
// runs go (see RemoveLeftovers), and their run folders in `tempFolder`
// (RemoveEndedRunFolders). Bounded: about a second on what it finds,
// whatever is left for the next recovery; the files held and read once,
// waited for once; the save lock taken (again, in a commit that has it)
// only where a whole journal is to be applied.
// Returns the journals it found whole and of the set's own folder, and
// left because which side their files stand on could not be told.
std::vector<LeftJournal> RecoverAndTidy(const FileSet& set, const std::wstring& tempFolder);

// Removes a journal that RecoverAndTidy left, where its name still leads to
// that very file; true also where it is gone. A commit calls it once its own
// journal, which takes the files as they are now for its bytes before, is
// on the disk, and before any original changes: the earlier journal then
// says nothing true of the files, and applied later it would undo this
// commit. False, with the reason, where it stays.
bool Supersede(const LeftJournal& journal, DWORD* error);

}  // namespace sorelune
