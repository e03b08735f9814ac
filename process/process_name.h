// Executable names compared the way the main program is looked up: whole
// names, with the case of A to Z ignored unless asked otherwise.
#pragma once

#include <string>

namespace sorelune {

// Lower-cases the letters A to Z and nothing else. The trail byte of a
// double-byte character may fall in 'A'..'Z' and is left as it is.
std::string LowerAscii(const std::string& text);

// True when the two whole names are equal, byte for byte, or after
// LowerAscii on both when caseSensitive is false.
bool SameProcessName(const std::string& a, const std::string& b, bool caseSensitive);

}  // namespace sorelune
