// Whether a staged copy of an INI file kept what the original held: pure
// comparisons of what the platform's reader shows in the two files.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorelune {

// What the check reads of one INI file.
struct ProfileView {
    // The entries ("key=value", or a line without '=') of the sections the
    // check reads, as the reader lists them, by folded name (see
    // DistinctSections); L"" holds the lines before the first section.
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> entries;
    // The comment lines of the raw text, trimmed: the reader does not list them.
    std::vector<std::wstring> comments;
};

// A key written into a staged copy, and its value.
struct WrittenValue {
    std::wstring key;
    std::wstring value;
};

// The items of a list of NUL-terminated texts, as the profile calls fill one.
std::vector<std::wstring> SplitNulList(const std::wstring& list);

// A file's bytes as text: UTF-16 or UTF-8 by their byte-order mark, else
// the ANSI code page, as the platform reads INI files.
std::wstring DecodeProfileText(const std::string& bytes);

// The lines of `text` as the reader takes them: trimmed, each cut at a NUL,
// blank ones left out.
std::vector<std::wstring> ProfileLines(const std::wstring& text);

// Of such lines, those that start with ';' or '#'.
std::vector<std::wstring> CommentLines(const std::vector<std::wstring>& lines);

// A value as far as the reader tells values apart: blanks at its ends and
// one pair of quotes around it are not part of it.
std::wstring ReaderForm(const std::wstring& value);

// ASCII case-insensitive equality, the way section and key names match.
bool SameName(const std::wstring& a, const std::wstring& b);

// The names the reader tells apart among `sections`, ASCII case folded, and
// L"" for the lines before the first section: sorted, each once.
std::vector<std::wstring> DistinctSections(std::vector<std::wstring> sections);

// True when two files' lines (see ProfileLines) are the same, block by
// block (a line that starts with '[' starts a block), but for the first
// block headed [section], and one such block that `staged` adds at its end
// where `original` had none. Then every other section reads the same in
// both, whatever the reader makes of the lines, and only `section` needs
// reading through the platform.
bool DiffersOnlyInSection(const std::vector<std::wstring>& original, const std::vector<std::wstring>& staged,
                          const std::wstring& section);

// What the check's test of a staged copy's lines against its original's found.
struct LineVerdict {
    // As DiffersOnlyInSection on the two texts' lines.
    bool onlyInSection = false;
    // The comment lines whose keeping the check must still see: every one
    // of each text, or, where the two texts are the same but for their first
    // block headed [section], those of these two blocks (the others are
    // the same lines in both).
    std::vector<std::wstring> originalComments, stagedComments;
    // Told from the two blocks alone.
    bool quick = false;
};

// DiffersOnlyInSection on the two texts' lines, and their comment lines,
// at the cost of splitting only their first [section] blocks where the
// texts are the same outside them, as the writer leaves them; else split
// whole. `section` in lower case.
LineVerdict TestLines(const std::wstring& original, const std::wstring& staged, const std::wstring& section);

// True when no more than one line of `bytes` (an INI file's, not UTF-16)
// can be the header of [section] (`section` in lower case, ASCII) to the
// reader, in any code page in which ASCII is itself: each line (between CR
// and LF bytes) that has a '[' with the name after it counts. Then the
// reader's listing of the section and its lookup of one key read the same
// lines. A UTF-16 file is never told so.
bool AtMostOneHeader(const std::string& bytes, const std::string& section);

// The value the reader gives for `key` (ASCII) in a section it lists as
// `entries`, where the listing alone tells it for certain: one entry of
// the key, written "key=value" with nothing around the '=' and a value
// without control characters, without blanks or quotes at its ends and
// without what a byte the code page cannot read may come out as ('?',
// U+30FB, U+FFFD), that the code page holds exactly; and no other entry
// whose key could be taken for it (the same key in any case or with blanks
// around it, or any key with a character outside ASCII, which a folding of
// case beyond ASCII might match). Where the key has no entry at all and
// none could be taken for it, the value is empty. Else nothing: the reader
// must be asked.
std::optional<std::string> ValueFromListing(const std::vector<std::wstring>& entries, const char* key);

// True when a staged copy's text ends as whole as its original's: with a
// line end after its last line when the original had one there, or was
// empty or missing (the writer ends every line it writes). A write cut
// short by a full disk may lose no more than those last bytes, which the
// reader would not miss.
bool EndsWhole(const std::wstring& original, const std::wstring& staged);

// True when the reader lists the same sections in both, and [section] in
// `staged` also where `original` had none (the writer adds it).
bool KeepsTheSections(const std::vector<std::wstring>& original, const std::vector<std::wstring>& staged,
                      const std::wstring& section);

// True when, in each section read, `staged` holds every entry of
// `original` but the first of each written key in `section`, which it must
// hold instead with the value as written (as far as the reader tells values
// apart), and nothing more; and every comment line of `original`.
bool KeepsTheEntries(const ProfileView& original, const ProfileView& staged, const std::wstring& section,
                     const std::vector<WrittenValue>& written);

}  // namespace sorelune
