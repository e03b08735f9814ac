// Whether a staged copy of an INI file kept what the original held: pure
// comparisons of what the platform's reader shows in the two files.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sorelune {

// One INI file as the reader shows it.
struct ProfileView {
    // Section names as the reader lists them, in order, repeats included.
    std::vector<std::wstring> sections;
    // The entries ("key=value", or a line without '=') of each section as
    // the reader lists them, for each name the reader tells apart, and for
    // the lines before the first section (name L"").
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> entries;
    // The comment lines of the raw text, trimmed: the reader does not list them.
    std::vector<std::wstring> comments;
};

// The items of a list of NUL-terminated texts, as the profile calls fill one.
std::vector<std::wstring> SplitNulList(const std::wstring& list);

// A file's bytes as text: UTF-16 or UTF-8 by their byte-order mark, else
// the ANSI code page, as the platform reads INI files.
std::wstring DecodeProfileText(const std::string& bytes);

// The lines of `text` that start with ';' or '#', trimmed, each cut at a NUL.
std::vector<std::wstring> CommentLines(const std::wstring& text);

// A value as far as the reader tells values apart: blanks at its ends and
// one pair of quotes around it are not part of it.
std::wstring ReaderForm(const std::wstring& value);

// ASCII case-insensitive equality, the way section and key names match.
bool SameName(const std::wstring& a, const std::wstring& b);

// True when a staged copy's text ends as whole as its original's: with a
// line end after its last line when the original had one there, or when
// there was no original or an empty one (the writer ends every line it writes). A write cut
// short by a full disk may lose no more than those last bytes, which the
// reader would not miss.
bool EndsWhole(const std::wstring& original, bool hadOriginal, const std::wstring& staged);

// True when `staged` holds every section, entry and comment line of
// `original` besides the first entry of each of `written` in `section`,
// which it must hold instead, and nothing more.
bool KeepsTheRest(const ProfileView& original, const ProfileView& staged, const std::wstring& section,
                  const std::vector<std::wstring>& written);

}  // namespace sorelune
