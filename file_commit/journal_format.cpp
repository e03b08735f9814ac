// The journal's encoding and its names.
#include "file_commit/journal_format.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "file_commit/profile_check.h"

namespace sorelune {

namespace {

constexpr char kMagic[8] = {'S', 'R', 'L', 'J', 'R', 'N', 'L', '1'};
constexpr std::size_t kTrailer = 8 + 4;  // length, checksum

void PutNumber(std::string* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string* out, const std::string& text) {
    PutNumber(out, text.size(), 8);
    out->append(text);
}

// Reads the journal's fields in order; any read past the end fails them all.
class Reader {
public:
    Reader(const std::string& bytes, std::size_t end) : bytes_(bytes), end_(end) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == end_; }
    std::uint64_t Number(int bytes) {
        if (!Take(static_cast<std::size_t>(bytes))) return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ - bytes + i])} << (8 * i);
        return value;
    }
    std::string Text() {
        const std::uint64_t size = Number(8);
        if (!ok_ || size > end_ - at_) {
            ok_ = false;
            return std::string();
        }
        at_ += static_cast<std::size_t>(size);
        return bytes_.substr(at_ - static_cast<std::size_t>(size), static_cast<std::size_t>(size));
    }

private:
    bool Take(std::size_t count) {
        if (!ok_ || count > end_ - at_) return ok_ = false;
        at_ += count;
        return true;
    }
    const std::string& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

std::uint32_t Crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string EncodeJournal(const std::vector<JournalEntry>& entries) {
    std::string out(kMagic, sizeof(kMagic));
    PutNumber(&out, entries.size(), 4);
    for (const JournalEntry& entry : entries) {
        PutText(&out, entry.file);
        PutNumber(&out, entry.existed ? 1 : 0, 1);
        PutNumber(&out, entry.way == PlaceWay::Rename ? 1 : 0, 1);
        PutText(&out, entry.before);
        PutText(&out, entry.after);
    }
    PutNumber(&out, out.size(), 8);
    PutNumber(&out, Crc32(out), 4);
    return out;
}

std::optional<std::vector<JournalEntry>> DecodeJournal(const std::string& bytes,
                                                       const std::vector<std::string>& files) {
    if (bytes.size() < sizeof(kMagic) + 4 + kTrailer || bytes.compare(0, sizeof(kMagic), kMagic, sizeof(kMagic)) != 0) {
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - kTrailer;
    Reader trailer(bytes.substr(body), kTrailer);
    if (trailer.Number(8) != body) return std::nullopt;
    if (trailer.Number(4) != Crc32(bytes.substr(0, body + 8))) return std::nullopt;

    Reader reader(bytes, body);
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
