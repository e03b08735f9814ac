// Byte-level rules for texts in the ANSI code page (GBK on the operators' machines).
#pragma once

#include <cstddef>
#include <string>

static_assert(sizeof("存") == 3, "narrow literals must be GBK: build with -fexec-charset=GBK");

namespace sorelune {

// In GBK a byte of 0x80 or more starts a double-byte character; its trail
// byte may look like an ASCII letter or a backslash and must be left alone.
inline bool StartsDoubleByte(unsigned char c) { return c >= 0x80; }

// Length of the folder part of a full path, up to and including its last
// backslash (0 when there is none). Trail bytes are never taken for one.
inline std::size_t FolderPartLength(const std::string& path) {
    std::size_t folder = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (StartsDoubleByte(c)) {
            ++i;
        } else if (c == '\\') {
            folder = i + 1;
        }
    }
    return folder;
}

}  // namespace sorelune
