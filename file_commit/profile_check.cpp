// Comparing what the reader shows in an original INI file and its staged copy.
#include "file_commit/profile_check.h"

#include <windows.h>

#include <algorithm>

#include "base/code_page.h"

namespace sorelune {
namespace {

// Counts space, codes 9 to 13 and 0x1A as blank. CR and LF are in that range, so a scan that must
// stay on its line has to test for them before it asks here. NUL is not blank: callers cut a line
// at its NUL first, and trim afterwards.
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1A; }

// The part [first, last) of `text` without the blanks at its ends.
std::wstring Trimmed(const std::wstring& text, std::size_t first, std::size_t last) {
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    // For a text of blanks alone the first loop stops at `last`, and the result is empty.
    return text.substr(first, last - first);
}

std::wstring Trimmed(const std::wstring& text) { return Trimmed(text, 0, text.size()); }

// Letters outside ASCII stay as they are, so names that differ only in the case of such letters
// count as different.
wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::wstring Folded(const std::wstring& text) {
    std::wstring folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    return folded;
}

// An entry as the reader tells entries apart: the key trimmed, the value in
// its reader form; a line without '=' stays one text.
std::wstring EntryForm(const std::wstring& entry) {
    const std::size_t equals = entry.find(L'=');
    if (equals == std::wstring::npos) return Trimmed(entry);
    // The first '=' splits, so ` Key = "a=b" ` becomes `Key=a=b`. The key's case is kept: a staged
    // copy that changed it no longer compares equal.
    return Trimmed(entry.substr(0, equals)) + L'=' + ReaderForm(entry.substr(equals + 1));
}

// Without an '=', find gives npos and the whole line is taken as the key; RestOf therefore asks
// for an '=' before it compares keys.
std::wstring EntryKey(const std::wstring& entry) { return Trimmed(entry.substr(0, entry.find(L'='))); }

// Folds only the name asked for: the names in the view must be folded already. Null means the view
// holds no such section; otherwise the pointer leads into `view` and lives no longer than it.
const std::vector<std::wstring>* EntriesOf(const ProfileView& view, const std::wstring& name) {
    const std::wstring folded = Folded(name);
    for (const auto& section : view.entries) {
        if (section.first == folded) return &section.second;
    }
    return nullptr;
}

// Needs a line that is not empty, as ProfileLines leaves them. The closing bracket is not asked
// for: a bare "[" starts a block too.
bool IsHeader(const std::wstring& line) { return line[0] == L'['; }

// The end of the block of lines that starts at `begin`: the next header, or the end.
std::size_t BlockEnd(const std::vector<std::wstring>& lines, std::size_t begin) {
    // Starts one past `begin`, or the header would end its own block at once.
    std::size_t end = begin + 1;
    while (end < lines.size() && !IsHeader(lines[end])) ++end;
    return end;
}

bool SameLines(const std::vector<std::wstring>& a, std::size_t aBegin, std::size_t aEnd,
               const std::vector<std::wstring>& b, std::size_t bBegin, std::size_t bEnd) {
    // The lengths are compared first, since std::equal is given no end for `b` and would run past
    // it.
    return aEnd - aBegin == bEnd - bBegin && std::equal(a.begin() + aBegin, a.begin() + aEnd, b.begin() + bBegin);
}

// The entries of one section in their compared form, sorted, with the
// first entry of each written key taken out. `kept` tells whether each of
// them was there, with its value as written when `withValues`.
std::vector<std::wstring> RestOf(const std::vector<std::wstring>* entries, const std::vector<WrittenValue>& written,
                                 bool withValues, bool* kept) {
    // Works on a copy, from which the written keys are erased. No section counts as an empty one,
    // and then any written key clears `kept`.
    std::vector<std::wstring> rest = entries ? *entries : std::vector<std::wstring>();
    *kept = true;
    for (const WrittenValue& w : written) {
        const auto found = std::find_if(rest.begin(), rest.end(), [&](const std::wstring& e) {
            return e.find(L'=') != std::wstring::npos && SameName(EntryKey(e), w.key);
        });
        if (found == rest.end()) {
            *kept = false;
            // Goes on to the other keys: for the original a missing key is normal, and the rest
            // must still be stripped of those it has.
            continue;
        }
        // Both sides go through ReaderForm, so a value written with quotes around it matches the
        // same value without them.
        if (withValues && ReaderForm(found->substr(found->find(L'=') + 1)) != ReaderForm(w.value)) *kept = false;
        // Only the first entry of the key goes; a second one stays and must be in the other file
        // too. With `a=1`, `a=2` and `a=3` written, the original leaves `a=2`, and so must the
        // staged copy.
        rest.erase(found);
    }
    for (std::wstring& entry : rest) entry = EntryForm(entry);
    // Sorted, so that a changed order of entries is no difference, while a lost or doubled entry
    // still is.
    std::sort(rest.begin(), rest.end());
    return rest;
}

std::vector<std::wstring> SortedFolded(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> folded;
    for (const std::wstring& name : names) folded.push_back(Folded(name));
    std::sort(folded.begin(), folded.end());
    return folded;
}

constexpr std::size_t kNone = std::wstring::npos;

// The first block headed `header` (folded): from the start of its header
// line to that of the next line that starts with '[', or the text's end.
// Lines as ProfileLines takes them: cut at a NUL, trimmed.
struct Block {
    // kNone here means that no such block was found; `end` is set only together with a found
    // `start`.
    std::size_t start = kNone;
    std::size_t end = kNone;
};

// Gives the block that ProfileLines and a search for the header would give, but as offsets into
// the raw text and without making any line. `header` must be folded by the caller, as only the
// text's side is folded here.
Block FirstBlock(const std::wstring& text, const std::wstring& header) {
    Block block;
    // Only a line whose text starts with '[' heads a block: the line of each
    // '[' is looked at, from its start to its end, once.
    std::size_t at = text.find(L'[');
    while (at != std::wstring::npos) {
        // Walks back over the indentation, so that it belongs to this header's block and not to
        // the one before. The walk stops at CR and LF, which IsBlank would accept.
        std::size_t begin = at;
        while (begin > 0 && text[begin - 1] != L'\r' && text[begin - 1] != L'\n' && IsBlank(text[begin - 1])) --begin;
        // In `key=[x]` the walk stops at the '=', which is no line end, so that line heads
        // nothing.
        const bool heads = begin == 0 || text[begin - 1] == L'\r' || text[begin - 1] == L'\n';
        std::size_t end = at;
        while (end < text.size() && text[end] != L'\r' && text[end] != L'\n') ++end;
        if (heads) {
            // Any header ends the block, one of the same name too: a second [section] lies outside
            // it and must stay unchanged.
            if (block.start != kNone) {
                block.end = begin;
                return block;
            }
            // Cuts and trims the header line as ProfileLines does: `[Main]` followed by two
            // blanks, a NUL and more text is compared as the six characters `[Main]`.
            std::size_t last = std::find(text.begin() + at, text.begin() + end, L'\0') - text.begin();
            while (last > at && IsBlank(text[last - 1])) --last;
            const bool named = last - at == header.size() &&
                               std::equal(header.begin(), header.end(), text.begin() + at,
                                          [](wchar_t h, wchar_t c) { return h == FoldAscii(c); });
            if (named) block.start = begin;
        }
        // Searches on from the line's end, so a further '[' in the same line is not taken for a
        // header.
        at = end < text.size() ? text.find(L'[', end) : std::wstring::npos;
    }
    if (block.start != kNone) block.end = text.size();
    return block;
}

bool SameText(const std::wstring& a, std::size_t aBegin, std::size_t aEnd, const std::wstring& b, std::size_t bBegin,
              std::size_t bEnd) {
    // Compares the characters raw, without folding or trimming. A difference in blanks alone fails
    // here and sends TestLines to its comparison by lines.
    return aEnd - aBegin == bEnd - bBegin && a.compare(aBegin, aEnd - aBegin, b, bBegin, bEnd - bBegin) == 0;
}

std::vector<std::wstring> CommentsIn(const std::wstring& text, std::size_t begin, std::size_t end) {
    return CommentLines(ProfileLines(text.substr(begin, end - begin)));
}

}  // namespace

std::vector<std::wstring> SplitNulList(const std::wstring& list) {
    std::vector<std::wstring> items;
    std::size_t begin = 0;
    while (begin < list.size()) {
        // `a\0b\0` gives "a" and "b", with `begin` going 0, 2, 4. A last item without its NUL is
        // still taken, up to the end of the list.
        std::size_t end = list.find(L'\0', begin);
        if (end == std::wstring::npos) end = list.size();
        if (end == begin) break;  // the empty text that ends the list
        items.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

std::wstring DecodeProfileText(const std::string& bytes) {
    // For a file shorter than the mark, compare sees only the bytes there are and finds them
    // unequal, so an empty file passes through.
    const auto startsWith = [&](const char* bom, std::size_t length) { return bytes.compare(0, length, bom) == 0; };
    const bool bigEndian = startsWith("\xFE\xFF", 2);
    if (bigEndian || startsWith("\xFF\xFE", 2)) {
        // The mark found above means at least two bytes, so the subtraction cannot wrap. An odd
        // last byte is dropped by the division.
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Through unsigned char, as a plain char of 0x80 or more may be negative and would
            // fill the upper bits.
            const unsigned first = static_cast<unsigned char>(bytes[2 + 2 * i]);
            const unsigned second = static_cast<unsigned char>(bytes[3 + 2 * i]);
            text[i] = static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
        }
        return text;
    }
    if (startsWith("\xEF\xBB\xBF", 3)) return Widen(bytes.substr(3), CP_UTF8);
    return Widen(bytes);
}

std::vector<std::wstring> ProfileLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", begin);
        if (end == std::wstring::npos) end = text.size();
        const std::size_t nul = std::find(text.begin() + begin, text.begin() + end, L'\0') - text.begin();
        std::wstring line = Trimmed(text, begin, nul);
        // The empty line found between the CR and the LF of one line end is dropped here with the
        // blank ones. Code that reads `line[0]` relies on no line being empty.
        if (!line.empty()) lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

std::vector<std::wstring> CommentLines(const std::vector<std::wstring>& lines) {
    std::vector<std::wstring> comments;
    for (const std::wstring& line : lines) {
        if (line[0] == L';' || line[0] == L'#') comments.push_back(line);
    }
    return comments;
}

std::wstring ReaderForm(const std::wstring& value) {
    std::wstring form = Trimmed(value);
    // The length test keeps a lone quote from being taken as both ends of a pair, which would make
    // the size less two wrap around.
    if (form.size() >= 2 && (form[0] == L'"' || form[0] == L'\'') && form.back() == form[0]) {
        // Takes off one pair and does not trim again: `" a "` keeps its inner blanks, and `""a""`
        // becomes `"a"`.
        form = form.substr(1, form.size() - 2);
    }
    return form;
}

bool SameName(const std::wstring& a, const std::wstring& b) { return Folded(a) == Folded(b); }

std::vector<std::wstring> DistinctSections(std::vector<std::wstring> sections) {
    sections.push_back(L"");
    std::vector<std::wstring> names = SortedFolded(sections);
    // unique drops only neighbours, so it needs the sorted list: "Main" and "MAIN" leave one
    // "main", after the L"" that sorts first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool DiffersOnlyInSection(const std::vector<std::wstring>& original, const std::vector<std::wstring>& staged,
                          const std::wstring& section) {
    const std::wstring header = L"[" + Folded(section) + L"]";
    const auto firstOf = [&](const std::vector<std::wstring>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (IsHeader(lines[i]) && Folded(lines[i]) == header) return i;
        }
        return lines.size();
    };
    const std::size_t before = firstOf(original);
    const std::size_t after = firstOf(staged);
    // Where the original lacks the section, `before` is its line count, so all of its lines must
    // stand ahead of the staged header.
    if (after == staged.size() || !SameLines(original, 0, before, staged, 0, after)) return false;
    // Without one in the original, the writer adds the section at the end.
    if (before == original.size()) return BlockEnd(staged, after) == staged.size();
    // The two blocks themselves are not compared; what changed inside them is for KeepsTheEntries
    // to judge.
    return SameLines(original, BlockEnd(original, before), original.size(), staged, BlockEnd(staged, after),
                     staged.size());
}

LineVerdict TestLines(const std::wstring& original, const std::wstring& staged, const std::wstring& section) {
    const std::wstring header = L"[" + section + L"]";
    const Block before = FirstBlock(original, header);
    const Block after = FirstBlock(staged, header);
    LineVerdict verdict;
    if (after.start != kNone) {
        // The same text before and after the blocks is the same lines; a
        // block the original lacks must be the copy's last, after all of it.
        const bool rest = before.start != kNone
                              ? SameText(original, 0, before.start, staged, 0, after.start) &&
                                    SameText(original, before.end, original.size(), staged, after.end, staged.size())
                              : after.end == staged.size() && SameText(original, 0, original.size(), staged, 0, after.start);
        if (rest) {
            verdict.onlyInSection = verdict.quick = true;
            // Without a block in the original its comments stay empty: all of its text was just
            // found unchanged in the copy.
            if (before.start != kNone) verdict.originalComments = CommentsIn(original, before.start, before.end);
            verdict.stagedComments = CommentsIn(staged, after.start, after.end);
            return verdict;
        }
    }
    // Reached also when only blanks or line ends differ. For `a=1` without a line end and a copy
    // `a=1\r\n[s]\r\nk=v`, the raw texts differ before the block, yet the lines agree and the
    // verdict is still true.
    const std::vector<std::wstring> originalLines = ProfileLines(original);
    const std::vector<std::wstring> stagedLines = ProfileLines(staged);
    verdict.onlyInSection = DiffersOnlyInSection(originalLines, stagedLines, section);
    verdict.originalComments = CommentLines(originalLines);
    verdict.stagedComments = CommentLines(stagedLines);
    return verdict;
}

bool AtMostOneHeader(const std::string& bytes, const std::string& section) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) return false;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    int headers = 0;
    // From each '[' to the end of its line; a line counts once.
    for (std::size_t bracket = bytes.find('['); bracket != std::string::npos; bracket = bytes.find('[', bracket)) {
        std::size_t end = bytes.find_first_of("\r\n", bracket);
        if (end == std::string::npos) end = bytes.size();
        // The name counts anywhere after the '[', so `[x] main` counts for "main". That can only
        // count too many, and then the answer is false and not wrongly true.
        for (std::size_t at = bracket + 1; at + section.size() <= end; ++at) {
            std::size_t i = 0;
            while (i < section.size() && fold(bytes[at + i]) == section[i]) ++i;
            if (i == section.size()) {
                if (++headers > 1) return false;
                break;
            }
        }
        // Moves past the whole line, so a second '[' in it does not count again.
        bracket = end;
    }
    return true;
}

std::optional<std::string> ValueFromListing(const std::vector<std::wstring>& entries, const char* key) {
    const std::size_t length = std::char_traits<char>::length(key);
    const std::wstring* found = nullptr;
    for (const std::wstring& entry : entries) {
        // min turns npos into the entry's size: a line without '=' is all key, and is refused
        // below if it matches.
        const std::size_t equals = std::min(entry.find(L'='), entry.size());
        std::size_t first = 0, last = equals;
        while (first < last && IsBlank(entry[first])) ++first;
        while (last > first && IsBlank(entry[last - 1])) --last;
        bool same = last - first == length;
        for (std::size_t i = first; i < equals; ++i) {
            // Ends the whole search, even after a match, since such a key might be taken for this
            // one.
            if (entry[i] >= 0x80) return std::nullopt;
            // `same` is already false when the lengths differ, which keeps the index within `key`.
            same = same && (i >= last || FoldAscii(entry[i]) == FoldAscii(static_cast<wchar_t>(key[i - first])));
        }
        if (!same) continue;
        if (found || equals == entry.size() || first != 0 || last != equals) return std::nullopt;
        found = &entry;
    }
    // Matches the empty default that ReadProfileValue hands the platform for a missing key.
    if (!found) return std::string();
    // The checks above leave the key at the start and the '=' right after it, so the value begins
    // at `length + 1`.
    const std::wstring value = found->substr(length + 1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        // What a byte the code page cannot read may come out as; control
        // characters; and at the ends, blanks a reader might trim and
        // quotes it might take off.
        const bool edge = i == 0 || i + 1 == value.size();
        if (c == L'?' || c == 0x30FB || c == 0xFFFD || c < L' ' || (c > L'~' && c < 0xA0)) return std::nullopt;
        // Refused only at the ends: `a b` passes, while a blank or quote first or last does not. A
        // value of one character is both ends at once.
        if (edge && (c == L' ' || c == L'"' || c == L'\'' || c == 0xA0 || c == 0x3000 || c == 0xFEFF ||
                     (c >= 0x2000 && c <= 0x200B))) {
            return std::nullopt;
        }
    }
    // In the code page exactly, and back: the bytes the file holds there.
    return NarrowExactly(value);
}

bool EndsWhole(const std::wstring& original, const std::wstring& staged) {
    const auto endsWith = [](const std::wstring& text, const wchar_t* end) {
        const std::size_t length = std::char_traits<wchar_t>::length(end);
        return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
    };
    const auto endsWithLineEnd = [&](const std::wstring& text) { return endsWith(text, L"\n") || endsWith(text, L"\r"); };
    // A copy that ends in a CR alone lost its last byte, so the full pair is asked for where the
    // original had it.
    if (endsWith(original, L"\r\n")) return endsWith(staged, L"\r\n");
    if (original.empty() || endsWithLineEnd(original)) return endsWithLineEnd(staged);
    return true;
}

bool KeepsTheSections(const std::vector<std::wstring>& original, const std::vector<std::wstring>& staged,
                      const std::wstring& section) {
    std::vector<std::wstring> expected = original;
    if (std::none_of(original.begin(), original.end(), [&](const std::wstring& name) { return SameName(name, section); })) {
        expected.push_back(section);
    }
    // Repeated names are kept in both lists, so losing one of two sections of the same name shows;
    // their order does not.
    return SortedFolded(expected) == SortedFolded(staged);
}

bool KeepsTheEntries(const ProfileView& original, const ProfileView& staged, const std::wstring& section,
                     const std::vector<WrittenValue>& written) {
    // The loop below goes through the staged sections only, and would pass over a written section
    // that is missing there.
    if (!written.empty() && !EntriesOf(staged, section)) return false;
    for (const auto& read : staged.entries) {
        const std::vector<WrittenValue> keys = SameName(read.first, section) ? written : std::vector<WrittenValue>();
        bool hadThem = false;  // the original need not have held the keys
        bool kept = false;
        // The old value is not compared, as it is expected to change, and `hadThem` is not looked
        // at.
        const std::vector<std::wstring> before = RestOf(EntriesOf(original, read.first), keys, false, &hadThem);
        const std::vector<std::wstring> after = RestOf(&read.second, keys, true, &kept);
        if (!kept || before != after) return false;
    }

    std::vector<std::wstring> comments = staged.comments;
    std::sort(comments.begin(), comments.end());
    std::vector<std::wstring> wanted = original.comments;
    std::sort(wanted.begin(), wanted.end());
    // includes needs both lists sorted and counts repeats: a comment found twice in the original
    // must be there twice in the copy. Further comments in the copy are accepted.
    return std::includes(comments.begin(), comments.end(), wanted.begin(), wanted.end());
}

}  // namespace sorelune
