// What the platform tells of a file and of this process, for choosing how a
// save puts a file in place.
#pragma once

#include <string>

#include "file_commit/save_way.h"

namespace sorelune {

// The file's owner and DACL as the platform reports them.
FileAccessView AccessOf(const std::wstring& path);

// Whether the system sends this process's refused writes under Program
// Files to the user's own VirtualStore.
bool IsVirtualized();

// The user's temporary folder with its closing backslash, or empty.
std::wstring TempFolder();

}  // namespace sorelune
