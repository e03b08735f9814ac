// Pure rules of how one key is looked up, kept apart from the platform calls.
#pragma once

namespace sorelune {

// The reader skips leading characters with codes 1 to 32 in the path, the
// section and the key before it looks anything up.
inline const char* SkipLeadingBlanks(const char* text) {
    while (*text >= 1 && *text <= 32) ++text;
    return text;
}

// First buffer for a value; longer values are read again with a larger one.
inline constexpr unsigned long kFirstValueBuffer = 10240;

}  // namespace sorelune
