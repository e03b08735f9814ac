// What the platform tells of a file and of this process: for choosing how a
// save puts a file in place, and for telling what a found file is.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "file_commit/file_system.h"
#include "file_commit/journal_format.h"
#include "file_commit/save_method.h"

namespace sorelune {

// What a file open as a handle is.
struct HandleFacts {
    DWORD attributes = 0;
    DWORD links = 0;
    std::uint64_t size = 0;
};

// Nothing where the platform cannot tell. Vista's per-file calls where
// there are: the older call asks the file's volume too, a millisecond a
// call under Wine.
std::optional<HandleFacts> FactsOfHandle(HANDLE file);

// The file's index on its volume, through the native call where there is
// one (a look at the file alone), else the older one, which asks the volume
// too: most of a millisecond a call under Wine. Nothing where neither tells.
std::optional<std::uint64_t> FileIndexOfHandle(HANDLE file);

// The serial number of the volume the folder `folder` is on; asked once for
// each folder in a run, 0 where it cannot be told.
std::uint32_t VolumeSerialOf(const std::wstring& folder);

// Which file the handle is (of `folder`, where it was opened) and when it
// was last written; zeros where the platform cannot tell.
FileStamp StampOfHandle(HANDLE file, const std::wstring& folder);

// True when both handles are of the same file or folder: the same index,
// and the same creation and change times, which no program sets for
// another's file; on Windows XP, the same volume and index.
bool SameObject(HANDLE a, HANDLE b);

// Gives the file `lastWrite` (a FILETIME) as its last-write time. A save
// marks each file it puts so, with a time of its own, and puts a file back
// with the time it had: a journal then tells its own commit's files from
// the same bytes written again later, by another program or a later save.
bool SetLastWrite(HANDLE file, std::uint64_t lastWrite, DWORD* error);

// The time now as a FILETIME, for the mark of one commit.
std::uint64_t NowAsFileTime();

// The file's owner and DACL as the platform reports them.
FileAccessView AccessOf(const std::wstring& path);

// Whether the system sends this process's refused writes under Program
// Files to the user's own VirtualStore.
bool IsVirtualized();

// The user's temporary folder with its closing backslash, or empty.
std::wstring TempFolder();

}  // namespace sorelune
