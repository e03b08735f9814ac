// INI files that hold what the main program's files may hold and more:
// random bytes, NULs, bytes that are not GBK, a second [settings], other
// line ends and encodings. Both the end-to-end tests and the unit tests of
// the check go through them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace sorelune {

// Wide text in a code page: UTF-8, or the ANSI one (GBK) the tool's texts are in.
std::string Narrow(const std::wstring& text, UINT codePage = CP_ACP);
std::string Utf16(const std::wstring& text);

inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
inline constexpr char kUtf16Bom[] = "\xFF\xFE";

std::string RandomBytes(std::size_t size, unsigned seed);

// `size` bytes of GBK text: Chinese characters, letters and backslashes.
std::string LongText(std::size_t size);

struct HostileCase {
    const char* name;
    std::optional<std::string> settingsIni;
    std::optional<std::string> corvantaIni;
    // Lines of settings.ini and of corvanta.ini that the reader cannot
    // show (a second section of the same name) and must still be there.
    std::vector<std::string> keptLines[2];
    // Typed at the end of the storage path before confirming.
    std::wstring typedAtEnd;
};

std::vector<HostileCase> HostileCases();

}  // namespace sorelune
