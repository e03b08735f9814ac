// Byte-level rules for texts in the ANSI code page (GBK on the operators' machines).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace sorelune {

// In GBK a byte of 0x80 or more starts a double-byte character; its trail
// byte may look like an ASCII letter or a backslash and must be left alone.
inline bool StartsDoubleByte(unsigned char c) { return c >= 0x80; }

// Length of the folder part of a full path in `codePage` (the system's
// unless told), up to and including its last backslash (0 when there is
// none). The trail byte of a double-byte character is never taken for one;
// in a single-byte code page such as 1252 every byte stands alone.
inline std::size_t FolderPartLength(const std::string& path, unsigned codePage = CP_ACP) {
    std::size_t folder = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsDBCSLeadByteEx(codePage, c)) {
            ++i;
        } else if (c == '\\') {
            folder = i + 1;
        }
    }
    return folder;
}

}  // namespace sorelune
