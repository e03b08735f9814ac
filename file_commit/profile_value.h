// One key of an INI file through the platform's profile reader and writer,
// the way both the stored settings and a staged copy are read and written.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sorelune {

// The whole value of `key` in `section` of the file at `path`, or empty
// text for a missing file, section or key. Leading characters with codes 1
// to 32 in the path, the section and the key are skipped, as the reader
// does; one of them empty after that reads nothing.
std::string ReadProfileValue(const std::string& path, const char* section, const char* key);

// Replaces one key, creating file and section if needed; an empty value
// keeps the key with nothing after '='. True when the platform took it;
// else `error` gets the system's reason (0 when it gave none).
bool WriteProfileValue(const std::wstring& path, const char* section, const char* key, const std::string& value,
                       DWORD* error = nullptr);

// The entries ("key=value", or a line without '=') the reader lists in
// `section` of the file at `path`, whole; `firstSize` (in characters) is
// the first buffer's size, the file's size where the section may be long.
std::vector<std::wstring> ReadProfileSection(const std::wstring& path, const wchar_t* section, std::size_t firstSize);

// The section names the reader lists in the file at `path`, whole.
std::vector<std::wstring> ReadProfileSectionNames(const std::wstring& path, std::size_t firstSize);

// The key names the reader lists in `section` of the file at `path`, whole.
std::vector<std::string> ReadProfileKeys(const std::string& path, const char* section);

}  // namespace sorelune
