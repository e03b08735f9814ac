// A journal's declared lengths against its file's size and the INI files as they stand.
#include <gtest/gtest.h>

#include "file_commit/journal_format.h"

namespace sorelune {
namespace {

// The journal's bytes as a file, with the reads the check made.
class StringPeek : public JournalPeek {
public:
    explicit StringPeek(const std::string& bytes) : bytes_(bytes) {}
    bool Read(std::uint64_t offset, std::size_t count, std::string* bytes) override {
        read += count;
        if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
        *bytes = bytes_.substr(static_cast<std::size_t>(offset), count);
        return true;
    }
    std::uint64_t read = 0;

private:
    const std::string& bytes_;
};

void PutNumber(std::string* bytes, std::size_t at, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) (*bytes)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

const std::string kSettings = "[settings]\r\nCopyPath=old\r\n";
const std::string kSettingsNew = "[settings]\r\nCopyPath=new!\r\n";
const std::string kCorvanta = "[settings]\r\nDevCount=4\r\n";

const std::vector<std::string> kFiles = {"settings.ini", "corvanta.ini"};

std::vector<std::uint64_t> SizesNow(std::uint64_t settings, std::uint64_t corvanta) { return {settings, corvanta}; }

std::string TwoFileJournal() {
    return EncodeJournal({{"settings.ini", true, SaveMethod::InPlace, kSettings, kSettingsNew},
                          {"corvanta.ini", true, SaveMethod::Rename, kCorvanta, kCorvanta}});
}

// Where the first entry's "before" declares its length: magic, count, the (empty) folder's length, the
// name's length and name, two flags, two stamps.
constexpr std::size_t kFirstBeforeLength = 8 + 4 + 8 + 8 + 12 + 2 + 2 * 20;

TEST(JournalBounds, DeclaredLengthsMustFitTheFileAndTheIniFilesAsTheyStand) {
    const std::string whole = TwoFileJournal();
    const std::vector<std::uint64_t> now = SizesNow(kSettingsNew.size(), kCorvanta.size());
    const auto with = [&](std::size_t at, std::uint64_t value, int count) {
        std::string bytes = whole;
        PutNumber(&bytes, at, value, count);
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::uint64_t> sizes;
        bool fits;
    } cases[] = {
        {"a whole journal", whole, now, true},
        {"a whole journal, the files since put back", whole, SizesNow(kSettings.size(), kCorvanta.size()), true},
        {"a whole journal of files now emptied", whole, SizesNow(0, 0), true},
        {"no entries", EncodeJournal({}), now, true},
        {"cut in its trailer", whole.substr(0, whole.size() - 1), now, false},
        {"cut in an entry", whole.substr(0, whole.size() / 2), now, false},
        {"too short for a head and a trailer", whole.substr(0, 20), now, false},
        {"a byte more", whole + "x", now, false},
        {"another format, the one before", "SRLJRNL1" + whole.substr(8), now, false},
        {"more entries than files", with(8, 3, 4), now, false},
        {"the folder's length past the file", with(12, 1u << 30, 8), now, false},
        {"a name's length past the file", with(20, 1u << 30, 8), now, false},
        {"a text's length past the file", with(kFirstBeforeLength, 1u << 20, 8), now, false},
        {"a text's length of 2^64 - 1", with(kFirstBeforeLength, ~std::uint64_t{0}, 8), now, false},
        {"a text one byte longer, the rest as it was", with(kFirstBeforeLength, kSettings.size() + 1, 8), now, false},
        {"the trailer's length wrong", with(whole.size() - 12, whole.size(), 8), now, false},
        {"a file that is not one of them", EncodeJournal({{"win.ini", true, SaveMethod::InPlace, "a", "b"}}), now, false},
    };
    for (const auto& c : cases) {
        StringPeek peek(c.bytes);
        EXPECT_EQ(JournalLengthsFit(c.bytes.size(), kFiles, c.sizes, peek), c.fits) << c.name;
        EXPECT_LE(peek.read, 128u) << c.name << ": read more than the fixed fields";
    }
}

TEST(JournalBounds, AFileLargerThanAnyJournalOfTheFilesIsNoneAndIsNotRead) {
    // A text up to twice its file now and 8 MiB more fits; one byte more does not.
    const std::vector<std::uint64_t> now = SizesNow(1000, 2000);
    for (const std::uint64_t extra : {std::uint64_t{0}, std::uint64_t{1}}) {
        const std::size_t size = static_cast<std::size_t>(JournalTextLimit(1000) + extra);
        const std::string journal = EncodeJournal({{"settings.ini", true, SaveMethod::InPlace, std::string(size, 'a'), "b"}});
        StringPeek peek(journal);
        EXPECT_EQ(JournalLengthsFit(journal.size(), kFiles, now, peek), extra == 0) << "extra " << extra;
    }
    EXPECT_EQ(JournalTextLimit(0), std::uint64_t{8} << 20);
    EXPECT_EQ(JournalTextLimit(1000), 2000 + (std::uint64_t{8} << 20));
    // Sizes no journal of these files reaches, however it starts: no read at all.
    const std::string head = TwoFileJournal();
    for (const std::uint64_t size : {JournalSizeLimit(now) + 1, std::uint64_t{1610612736}, ~std::uint64_t{0}}) {
        StringPeek peek(head);
        EXPECT_FALSE(JournalLengthsFit(size, kFiles, now, peek)) << size;
        EXPECT_EQ(peek.read, 0u) << size;
    }
    EXPECT_LT(JournalSizeLimit(now), std::uint64_t{40} << 20);
}

}  // namespace
}  // namespace sorelune
