// Where a full path's folder part ends.
#pragma once

#include <cstddef>
#include <string>

namespace sorelune {

// Length of the folder part of a full path, up to and including its last
// backslash (0 when there is none). Taken as UTF-16, where no part of
// another character can be a backslash, whatever the code page.
inline std::size_t FolderPartLength(const std::wstring& path) {
    const std::size_t last = path.rfind(L'\\');
    return last == std::wstring::npos ? 0 : last + 1;
}

}  // namespace sorelune
