// The journal's declared lengths against its file and the INI files.
#include "file_commit/journal_bounds.h"

namespace sorelune {

namespace {

constexpr char kMagic[8] = {'S', 'R', 'L', 'J', 'R', 'N', 'L', '1'};
constexpr std::uint64_t kHead = sizeof(kMagic) + 4;  // magic, entry count
constexpr std::uint64_t kTrailer = 8 + 4;            // length, checksum
constexpr std::uint64_t kLongestName = 64;           // far above the two INI files' names
constexpr std::uint64_t kValuesRoom = std::uint64_t{8} << 20;
// An entry's fixed fields: the name's length, two flags, two texts' lengths.
constexpr std::uint64_t kEntryFields = 8 + 2 + 8 + 8;

std::uint64_t NumberAt(const std::string& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

}  // namespace

std::uint64_t JournalTextLimit(std::uint64_t sizeNow) { return 2 * sizeNow + kValuesRoom; }

std::uint64_t JournalSizeLimit(const std::vector<FileNow>& files) {
    std::uint64_t limit = kHead + kTrailer;
    for (const FileNow& file : files) limit += kEntryFields + kLongestName + 2 * JournalTextLimit(file.size);
    return limit;
}

bool JournalLengthsFit(std::uint64_t size, const std::vector<FileNow>& files, JournalPeek& peek) {
    if (size < kHead + kTrailer || size > JournalSizeLimit(files)) return false;
    std::string bytes;
    if (!peek.Read(0, kHead, &bytes) || bytes.compare(0, sizeof(kMagic), kMagic, sizeof(kMagic)) != 0) return false;
    const std::uint64_t count = NumberAt(bytes, sizeof(kMagic), 4);
    if (count > files.size()) return false;
    const std::uint64_t body = size - kTrailer;
    std::uint64_t at = kHead;
    // The next length field, checked to leave room for `bound` bytes after it.
    const auto length = [&](std::uint64_t bound, std::uint64_t* value) {
        if (body - at < 8 || !peek.Read(at, 8, &bytes)) return false;
        at += 8;
        *value = NumberAt(bytes, 0, 8);
        return *value <= bound && *value <= body - at;
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t nameLength = 0;
        if (!length(kLongestName, &nameLength) || !peek.Read(at, static_cast<std::size_t>(nameLength), &bytes)) {
            return false;
        }
        at += nameLength;
        const FileNow* file = nullptr;
        for (const FileNow& candidate : files) {
            if (candidate.name == bytes) file = &candidate;
        }
        if (!file || body - at < 2) return false;
        at += 2;  // existed, way
        for (int text = 0; text < 2; ++text) {  // before, after
            std::uint64_t textLength = 0;
            if (!length(JournalTextLimit(file->size), &textLength)) return false;
            at += textLength;
        }
    }
    return at == body && peek.Read(body, 8, &bytes) && NumberAt(bytes, 0, 8) == body;
}

}  // namespace sorelune
