// The journal's encoding and its names.
#include "file_commit/journal_format.h"

#include <algorithm>
#include <iterator>

#include "file_commit/crc32.h"
#include "file_commit/profile_check.h"

namespace sorelune {

namespace {

constexpr char kMagic[8] = {'S', 'R', 'L', 'J', 'R', 'N', 'L', '1'};
constexpr std::size_t kTrailer = 8 + 4;  // length, checksum
constexpr std::uint64_t kHead = sizeof(kMagic) + 4;  // magic, entry count
// An entry's fixed fields: the name's length, two flags, two texts' lengths.
constexpr std::uint64_t kEntryFields = 8 + 2 + 8 + 8;
constexpr std::uint64_t kLongestName = 64;  // far above any INI file's name a commit is given
constexpr std::uint64_t kValuesRoom = std::uint64_t{8} << 20;

void PutNumber(std::string* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string* out, const std::string& text) {
    PutNumber(out, text.size(), 8);
    out->append(text);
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

std::string EncodeJournalParts(const std::vector<JournalPart>& entries) {
    std::size_t size = kHead + kTrailer;
    for (const JournalPart& entry : entries) size += kEntryFields + entry.file->size() + entry.before->size() + entry.after->size();
    std::string out;
    out.reserve(size);  // one buffer of the final size: four megabytes for two files of one are not copied again
    out.append(kMagic, sizeof(kMagic));
    PutNumber(&out, entries.size(), 4);
    for (const JournalPart& entry : entries) {
        PutText(&out, *entry.file);
        PutNumber(&out, entry.existed ? 1 : 0, 1);
        PutNumber(&out, entry.way == PlaceWay::Rename ? 1 : 0, 1);
        PutText(&out, *entry.before);
        PutText(&out, *entry.after);
    }
    PutNumber(&out, out.size(), 8);
    PutNumber(&out, Crc32(out.data(), out.size()), 4);
    return out;
}

std::string EncodeJournal(const std::vector<JournalEntry>& entries) {
    std::vector<JournalPart> parts;
    for (const JournalEntry& entry : entries) parts.push_back(PartOf(entry));
    return EncodeJournalParts(parts);
}

std::optional<std::vector<JournalEntry>> DecodeJournal(const std::string& bytes,
                                                       const std::vector<std::string>& files) {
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
    std::vector<JournalEntry> entries;
    for (std::uint64_t i = 0; i < count && reader.ok(); ++i) {
        JournalEntry entry;
        entry.file = reader.Text();
        const std::uint64_t existed = reader.Number(1);
        const std::uint64_t way = reader.Number(1);
        entry.before = reader.Text();
        entry.after = reader.Text();
        const bool known = std::find(files.begin(), files.end(), entry.file) != files.end();
        if (!reader.ok() || !known || existed > 1 || way > 1) return std::nullopt;
        for (const JournalEntry& earlier : entries) {
            if (earlier.file == entry.file) return std::nullopt;
        }
        entry.existed = existed == 1;
        entry.way = way == 1 ? PlaceWay::Rename : PlaceWay::InPlace;
        entries.push_back(std::move(entry));
    }
    if (!reader.ok() || !reader.atEnd()) return std::nullopt;
    return entries;
}

std::uint64_t JournalTextLimit(std::uint64_t sizeNow) { return 2 * sizeNow + kValuesRoom; }

std::uint64_t JournalSizeLimit(const std::vector<std::uint64_t>& sizesNow) {
    std::uint64_t limit = kHead + kTrailer;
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
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t nameLength = 0;
        if (!length(kLongestName, &nameLength) || !peek.Read(at, static_cast<std::size_t>(nameLength), &bytes)) {
            return false;
        }
        at += nameLength;
        const auto file = std::find(files.begin(), files.end(), bytes);
        if (file == files.end() || body - at < 2) return false;
        at += 2;  // existed, way
        const std::uint64_t limit = JournalTextLimit(sizesNow[static_cast<std::size_t>(file - files.begin())]);
        for (int text = 0; text < 2; ++text) {  // before, after
            std::uint64_t textLength = 0;
            if (!length(limit, &textLength)) return false;
            at += textLength;
        }
    }
    return at == body && peek.Read(body, 8, &bytes) && NumberIn(bytes, 0, 8) == body;
}

std::wstring JournalNameOf(DWORD pid, bool pending) {
    // Digits by hand: the wide formatting of the C library would add its
    // whole printf to the exe.
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + pid % 10));
        pid /= 10;
    } while (pid != 0);
    return L"sorelune-" + digits + (pending ? L".journal.new" : L".journal");
}

DWORD JournalOwner(const std::wstring& name, bool* pending) {
    static const wchar_t kStart[] = L"sorelune-";
    const std::size_t start = sizeof(kStart) / sizeof(wchar_t) - 1;
    if (name.size() <= start || !SameName(name.substr(0, start), kStart)) return 0;
    std::size_t end = start;
    unsigned long long pid = 0;
    while (end < name.size() && name[end] >= L'0' && name[end] <= L'9' && end - start < 10) {
        pid = pid * 10 + static_cast<unsigned>(name[end++] - L'0');
    }
    const std::wstring rest = name.substr(end);
    const bool isPending = SameName(rest, L".journal.new");
    if (end == start || pid == 0 || pid > 0xFFFFFFFFull || !(isPending || SameName(rest, L".journal"))) return 0;
    if (pending) *pending = isPending;
    return static_cast<DWORD>(pid);
}

}  // namespace sorelune
