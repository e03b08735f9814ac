// The journal's encoding and its names.
#include "file_commit/journal_format.h"

#include <algorithm>
#include <iterator>

#include "file_commit/crc32.h"
#include "file_commit/profile_check.h"

namespace sorelune {

namespace {

constexpr char kMagic[8] = {'S', 'R', 'L', 'J', 'R', 'N', 'L', '2'};
constexpr std::size_t kTrailer = 8 + 4;  // length, checksum
constexpr std::uint64_t kHead = sizeof(kMagic) + 4;  // magic, entry count
constexpr std::uint64_t kStampFields = 4 + 8 + 8;  // volume, index, last write
// An entry's fixed fields: the name's length, two flags, two stamps, two texts' lengths.
constexpr std::uint64_t kEntryFields = 8 + 2 + 2 * kStampFields + 8 + 8;
constexpr std::uint64_t kLongestName = 64;  // far above any INI file's name a commit is given
constexpr std::uint64_t kLongestFolder = 2 * 32767;  // the longest path the platform takes, in UTF-16
constexpr std::uint64_t kValuesRoom = std::uint64_t{8} << 20;

void PutNumber(std::string* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string* out, const std::string& text) {
    PutNumber(out, text.size(), 8);
    out->append(text);
}

void PutStamp(std::string* out, const FileStamp& stamp) {
    PutNumber(out, stamp.volume, 4);
    PutNumber(out, stamp.index, 8);
    PutNumber(out, stamp.lastWrite, 8);
}

// A path as its UTF-16LE bytes, and back.
std::string BytesOf(const std::wstring& path) {
    std::string bytes;
    for (const wchar_t c : path) PutNumber(&bytes, static_cast<std::uint16_t>(c), 2);
    return bytes;
}
std::wstring PathOf(const std::string& bytes) {
    std::wstring path;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        path.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return path;
}

// The little-endian number of `count` bytes at `at`.
std::uint64_t NumberIn(const std::string& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// Reads the journal's fields in order; any read past the end fails them all.
class Reader {
public:
    // The fields of bytes [begin, end), read where they are.
    Reader(const std::string& bytes, std::size_t begin, std::size_t end) : bytes_(bytes), end_(end), at_(begin) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == end_; }
    std::uint64_t Number(int bytes) {
        if (!Take(static_cast<std::size_t>(bytes))) return 0;
        return NumberIn(bytes_, at_ - bytes, bytes);
    }
    FileStamp Stamp() {
        FileStamp stamp;
        stamp.volume = static_cast<std::uint32_t>(Number(4));
        stamp.index = Number(8);
        stamp.lastWrite = Number(8);
        return stamp;
    }
    std::string Text() {
        const std::uint64_t size = Number(8);
        if (!ok_ || size > end_ - at_) {
            ok_ = false;
            return std::string();
        }
        at_ += static_cast<std::size_t>(size);
        return std::string(bytes_.data() + at_ - static_cast<std::size_t>(size), static_cast<std::size_t>(size));
    }

private:
    bool Take(std::size_t count) {
        if (!ok_ || count > end_ - at_) return ok_ = false;
        at_ += count;
        return true;
    }
    const std::string& bytes_;
    std::size_t end_;
    std::size_t at_;
    bool ok_ = true;
};

}  // namespace

std::string EncodeJournalParts(const std::wstring& folder, const std::vector<JournalPart>& entries) {
    const std::string folderBytes = BytesOf(folder);
    std::size_t size = kHead + 8 + folderBytes.size() + kTrailer;
    for (const JournalPart& entry : entries) size += kEntryFields + entry.file->size() + entry.before->size() + entry.after->size();
    std::string out;
    out.reserve(size);  // one buffer of the final size: four megabytes for two files of one are not copied again
    out.append(kMagic, sizeof(kMagic));
    PutNumber(&out, entries.size(), 4);
    PutText(&out, folderBytes);
    for (const JournalPart& entry : entries) {
        PutText(&out, *entry.file);
        PutNumber(&out, entry.existed ? 1 : 0, 1);
        PutNumber(&out, entry.method == SaveMethod::Rename ? 1 : 0, 1);
        PutStamp(&out, entry.was);
        PutStamp(&out, entry.put);
        PutText(&out, *entry.before);
        PutText(&out, *entry.after);
    }
    PutNumber(&out, out.size(), 8);
    PutNumber(&out, Crc32(out.data(), out.size()), 4);
    return out;
}

std::string EncodeJournal(const std::vector<JournalEntry>& entries, const std::wstring& folder) {
    std::vector<JournalPart> parts;
    for (const JournalEntry& entry : entries) parts.push_back(PartOf(entry));
    return EncodeJournalParts(folder, parts);
}

std::optional<std::vector<JournalEntry>> DecodeJournal(const std::string& bytes, const std::vector<std::string>& files,
                                                       std::wstring* folder) {
    if (bytes.size() < kHead + kTrailer || bytes.compare(0, sizeof(kMagic), kMagic, sizeof(kMagic)) != 0) {
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - kTrailer;
    Reader trailer(bytes, body, bytes.size());
    if (trailer.Number(8) != body) return std::nullopt;
    if (trailer.Number(4) != Crc32(bytes.data(), body + 8)) return std::nullopt;

    Reader reader(bytes, 0, body);
    (void)reader.Number(sizeof(kMagic));  // checked above
    const std::uint64_t count = reader.Number(4);
    if (count > files.size()) return std::nullopt;
    const std::string folderBytes = reader.Text();
    if (folderBytes.size() % 2 != 0 || folderBytes.size() > kLongestFolder) return std::nullopt;
    std::vector<JournalEntry> entries;
    for (std::uint64_t i = 0; i < count && reader.ok(); ++i) {
        JournalEntry entry;
        entry.file = reader.Text();
        const std::uint64_t existed = reader.Number(1);
        const std::uint64_t way = reader.Number(1);
        entry.was = reader.Stamp();
        entry.put = reader.Stamp();
        entry.before = reader.Text();
        entry.after = reader.Text();
        const bool known = std::find(files.begin(), files.end(), entry.file) != files.end();
        if (!reader.ok() || !known || existed > 1 || way > 1) return std::nullopt;
        for (const JournalEntry& earlier : entries) {
            if (earlier.file == entry.file) return std::nullopt;
        }
        entry.existed = existed == 1;
        entry.method = way == 1 ? SaveMethod::Rename : SaveMethod::InPlace;
        entries.push_back(std::move(entry));
    }
    if (!reader.ok() || !reader.atEnd()) return std::nullopt;
    if (folder) *folder = PathOf(folderBytes);
    return entries;
}

std::uint64_t JournalTextLimit(std::uint64_t sizeNow) { return 2 * sizeNow + kValuesRoom; }

std::uint64_t JournalSizeLimit(const std::vector<std::uint64_t>& sizesNow) {
    std::uint64_t limit = kHead + 8 + kLongestFolder + kTrailer;
    for (const std::uint64_t size : sizesNow) limit += kEntryFields + kLongestName + 2 * JournalTextLimit(size);
    return limit;
}

bool JournalLengthsFit(std::uint64_t size, const std::vector<std::string>& files,
                       const std::vector<std::uint64_t>& sizesNow, JournalPeek& peek) {
    if (files.size() != sizesNow.size() || size < kHead + kTrailer || size > JournalSizeLimit(sizesNow)) return false;
    std::string bytes;
    if (!peek.Read(0, kHead, &bytes) || bytes.compare(0, sizeof(kMagic), kMagic, sizeof(kMagic)) != 0) return false;
    const std::uint64_t count = NumberIn(bytes, sizeof(kMagic), 4);
    if (count > files.size()) return false;
    const std::uint64_t body = size - kTrailer;
    std::uint64_t at = kHead;
    // The next length field, no more than `bound` and within the body.
    const auto length = [&](std::uint64_t bound, std::uint64_t* value) {
        if (body - at < 8 || !peek.Read(at, 8, &bytes)) return false;
        at += 8;
        *value = NumberIn(bytes, 0, 8);
        return *value <= bound && *value <= body - at;
    };
    std::uint64_t folderLength = 0;
    if (!length(kLongestFolder, &folderLength)) return false;
    at += folderLength;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t nameLength = 0;
        if (!length(kLongestName, &nameLength) || !peek.Read(at, static_cast<std::size_t>(nameLength), &bytes)) {
            return false;
        }
        at += nameLength;
        const auto file = std::find(files.begin(), files.end(), bytes);
        if (file == files.end() || body - at < 2 + 2 * kStampFields) return false;
        at += 2 + 2 * kStampFields;  // existed, method, the two stamps
        const std::uint64_t limit = JournalTextLimit(sizesNow[static_cast<std::size_t>(file - files.begin())]);
        for (int text = 0; text < 2; ++text) {  // before, after
            std::uint64_t textLength = 0;
            if (!length(limit, &textLength)) return false;
            at += textLength;
        }
    }
    return at == body && peek.Read(body, 8, &bytes) && NumberIn(bytes, 0, 8) == body;
}

std::wstring DigitsOf(unsigned long value) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

unsigned long long DigitsAt(const std::wstring& text, std::size_t at, std::size_t* end) {
    unsigned long long value = 0;
    *end = at;
    while (*end < text.size() && text[*end] >= L'0' && text[*end] <= L'9' && *end - at < 10) {
        value = value * 10 + static_cast<unsigned>(text[(*end)++] - L'0');
    }
    return value;
}

std::wstring JournalNameOf(DWORD pid, bool pending, unsigned other) {
    const std::wstring after = other == 0 ? std::wstring() : L"-" + DigitsOf(other);
    return L"sorelune-" + DigitsOf(pid) + after + (pending ? L".journal.new" : L".journal");
}

DWORD JournalOwner(const std::wstring& name, bool* pending) {
    static const wchar_t kStart[] = L"sorelune-";
    const std::size_t start = sizeof(kStart) / sizeof(wchar_t) - 1;
    if (name.size() <= start || !SameName(name.substr(0, start), kStart)) return 0;
    std::size_t end = start;
    const unsigned long long pid = DigitsAt(name, start, &end);
    std::wstring rest = name.substr(end);
    if (rest.size() > 1 && rest[0] == L'-') {
        // The other names of a journal, of whole ones only.
        std::size_t digits = 1;
        (void)DigitsAt(rest, 1, &digits);
        if (digits == 1 || (digits < rest.size() && rest[digits] >= L'0' && rest[digits] <= L'9') ||
            !SameName(rest.substr(digits), L".journal")) {
            return 0;
        }
        rest = rest.substr(digits);
    }
    const bool isPending = SameName(rest, L".journal.new");
    if (end == start || pid == 0 || pid > 0xFFFFFFFFull || !(isPending || SameName(rest, L".journal"))) return 0;
    if (pending) *pending = isPending;
    return static_cast<DWORD>(pid);
}

}  // namespace sorelune
