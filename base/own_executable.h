// The full path of this program's own executable.
#pragma once

#include <windows.h>

#include <string>

#include "base/growing_read.h"

namespace sorelune {

// Wide, so that a folder name the code page cannot hold is still found.
inline std::wstring OwnExecutablePath() {
    return ReadWithGrowingBuffer<std::wstring>(
        [](wchar_t* buffer, std::size_t size) -> std::size_t {
            return GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(size));
        },
        MAX_PATH);
}

}  // namespace sorelune
