// Comparing what the reader shows in an original INI file and its staged copy.
#include "settings_store/profile_check.h"

#include <windows.h>

#include <algorithm>

#include "app/code_page.h"

namespace sorelune {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1A; }

std::wstring Trimmed(const std::wstring& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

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
    return Trimmed(entry.substr(0, equals)) + L'=' + ReaderForm(entry.substr(equals + 1));
}

std::wstring EntryKey(const std::wstring& entry) { return Trimmed(entry.substr(0, entry.find(L'='))); }

const std::vector<std::wstring>* EntriesOf(const ProfileView& view, const std::wstring& name) {
    for (const auto& section : view.entries) {
        if (SameName(section.first, name)) return &section.second;
    }
    return nullptr;
}

// The entries of one section in their compared form, sorted, with the
// first entry of each of `keys` taken out; `allFound` tells whether each
// of them was there.
std::vector<std::wstring> RestOf(const std::vector<std::wstring>* entries, const std::vector<std::wstring>& keys,
                                 bool* allFound) {
    std::vector<std::wstring> rest = entries ? *entries : std::vector<std::wstring>();
    *allFound = true;
    for (const std::wstring& key : keys) {
        const auto found = std::find_if(rest.begin(), rest.end(), [&](const std::wstring& e) {
            return e.find(L'=') != std::wstring::npos && SameName(EntryKey(e), key);
        });
        if (found == rest.end()) {
            *allFound = false;
        } else {
            rest.erase(found);
        }
    }
    for (std::wstring& entry : rest) entry = EntryForm(entry);
    std::sort(rest.begin(), rest.end());
    return rest;
}

std::vector<std::wstring> SortedFolded(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> folded;
    for (const std::wstring& name : names) folded.push_back(Folded(name));
    std::sort(folded.begin(), folded.end());
    return folded;
}

}  // namespace

std::vector<std::wstring> SplitNulList(const std::wstring& list) {
    std::vector<std::wstring> items;
    std::size_t begin = 0;
    while (begin < list.size()) {
        std::size_t end = list.find(L'\0', begin);
        if (end == std::wstring::npos) end = list.size();
        if (end == begin) break;  // the empty text that ends the list
        items.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

std::wstring DecodeProfileText(const std::string& bytes) {
    const auto startsWith = [&](const char* bom, std::size_t length) { return bytes.compare(0, length, bom) == 0; };
    const bool bigEndian = startsWith("\xFE\xFF", 2);
    if (bigEndian || startsWith("\xFF\xFE", 2)) {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned first = static_cast<unsigned char>(bytes[2 + 2 * i]);
            const unsigned second = static_cast<unsigned char>(bytes[3 + 2 * i]);
            text[i] = static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
        }
        return text;
    }
    if (startsWith("\xEF\xBB\xBF", 3)) {
        const std::string body = bytes.substr(3);
        if (body.empty()) return std::wstring();
        const int size = static_cast<int>(body.size());
        const int length = MultiByteToWideChar(CP_UTF8, 0, body.data(), size, nullptr, 0);
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
        if (length > 0) MultiByteToWideChar(CP_UTF8, 0, body.data(), size, &text[0], length);
        return text;
    }
    return Widen(bytes);
}

std::vector<std::wstring> CommentLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", begin);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(begin, end - begin);
        line = Trimmed(line.substr(0, line.find(L'\0')));
        if (!line.empty() && (line[0] == L';' || line[0] == L'#')) lines.push_back(line);
        begin = end + 1;
    }
    return lines;
}

std::wstring ReaderForm(const std::wstring& value) {
    std::wstring form = Trimmed(value);
    if (form.size() >= 2 && (form[0] == L'"' || form[0] == L'\'') && form.back() == form[0]) {
        form = form.substr(1, form.size() - 2);
    }
    return form;
}

bool SameName(const std::wstring& a, const std::wstring& b) { return Folded(a) == Folded(b); }

bool EndsWhole(const std::wstring& original, bool hadOriginal, const std::wstring& staged) {
    const auto endsWith = [](const std::wstring& text, const wchar_t* end) {
        const std::size_t length = std::char_traits<wchar_t>::length(end);
        return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
    };
    const auto endsWithLineEnd = [&](const std::wstring& text) { return endsWith(text, L"\n") || endsWith(text, L"\r"); };
    if (hadOriginal && endsWith(original, L"\r\n")) return endsWith(staged, L"\r\n");
    if (!hadOriginal || original.empty() || endsWithLineEnd(original)) return endsWithLineEnd(staged);
    return true;
}

bool KeepsTheRest(const ProfileView& original, const ProfileView& staged, const std::wstring& section,
                  const std::vector<std::wstring>& written) {
    // The writer adds the section when the original lacks it.
    std::vector<std::wstring> expectedSections = original.sections;
    const bool hadSection = std::any_of(original.sections.begin(), original.sections.end(),
                                        [&](const std::wstring& name) { return SameName(name, section); });
    if (!hadSection && !written.empty()) expectedSections.push_back(section);
    if (SortedFolded(expectedSections) != SortedFolded(staged.sections)) return false;

    std::vector<std::wstring> names = {L""};
    names.insert(names.end(), staged.sections.begin(), staged.sections.end());
    for (const std::wstring& name : names) {
        const std::vector<std::wstring> keys = SameName(name, section) ? written : std::vector<std::wstring>();
        bool hadThem = false;  // the original need not have held the keys
        bool kept = false;
        const std::vector<std::wstring> before = RestOf(EntriesOf(original, name), keys, &hadThem);
        const std::vector<std::wstring> after = RestOf(EntriesOf(staged, name), keys, &kept);
        if (!kept || before != after) return false;
    }

    std::vector<std::wstring> comments = staged.comments;
    std::sort(comments.begin(), comments.end());
    std::vector<std::wstring> wanted = original.comments;
    std::sort(wanted.begin(), wanted.end());
    return std::includes(comments.begin(), comments.end(), wanted.begin(), wanted.end());
}

}  // namespace sorelune
