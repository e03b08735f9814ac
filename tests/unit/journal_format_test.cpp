// The journal's bytes and names.
#include "file_commit/journal_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sorelune {
namespace {

const std::vector<std::string> kFiles = {"settings.ini", "corvanta.ini"};

std::vector<JournalEntry> TwoEntries() {
    return {{"settings.ini", true, SaveMethod::InPlace, "[settings]\r\nCopyPath=old\r\n", "[settings]\r\nCopyPath=new!\r\n",
             {0x1234ABCDu, 0x0001000200030004ull, 0x01DA000011112222ull}, {0x1234ABCDu, 0x0001000200030004ull, 133000000000000001ull}},
            {"corvanta.ini", false, SaveMethod::Rename, "", std::string("[settings]\r\nDevCount=4\r\n\0x", 26), {},
             {0xFFFFFFFFu, 77, 133000000000000001ull}}};
}
const std::wstring kFolder = L"\\\\?\\C:\\Program Files\\\x4E2D\\";

TEST(Journal, ReadsBackWhatWasWrittenAndNothingOfAJournalThatIsNotWhole) {
    const std::vector<JournalEntry> entries = TwoEntries();
    const std::string bytes = EncodeJournal(entries, kFolder);
    std::wstring folder;
    const auto decoded = DecodeJournal(bytes, kFiles, &folder);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(folder, kFolder);
    ASSERT_EQ(decoded->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*decoded)[i].file, entries[i].file);
        EXPECT_EQ((*decoded)[i].existed, entries[i].existed);
        EXPECT_EQ((*decoded)[i].method, entries[i].method);
        EXPECT_EQ((*decoded)[i].before, entries[i].before);
        EXPECT_EQ((*decoded)[i].after, entries[i].after);
        EXPECT_TRUE((*decoded)[i].was == entries[i].was);
        EXPECT_TRUE((*decoded)[i].put == entries[i].put);
    }
    // Cut off anywhere while it was written, or a byte of it damaged.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(DecodeJournal(bytes.substr(0, size), kFiles).has_value()) << "cut at " << size;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        EXPECT_FALSE(DecodeJournal(damaged, kFiles).has_value()) << "damaged at " << at;
    }
    EXPECT_FALSE(DecodeJournal(bytes + "x", kFiles).has_value());
    // Only the two INI files, each once, are ever named.
    std::vector<JournalEntry> other = entries;
    other[1].file = "..\\windows\\win.ini";
    EXPECT_FALSE(DecodeJournal(EncodeJournal(other), kFiles).has_value());
    other[1].file = "settings.ini";
    EXPECT_FALSE(DecodeJournal(EncodeJournal(other), kFiles).has_value());
    EXPECT_TRUE(DecodeJournal(EncodeJournal({}), kFiles).has_value());
}

// The bytes on the disk field by field: little-endian numbers, each text
// after its length, the folder in UTF-16, CRC-32 bit by bit.
TEST(Journal, TheBytesOnTheDiskAreLaidOutAsBeforeWrittenFromTheFilesOwnBytes) {
    const auto number = [](std::uint64_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return out;
    };
    const auto text = [&](const std::string& t) { return number(t.size(), 8) + t; };
    const std::vector<JournalEntry> entries = TwoEntries();
    const auto stamp = [&](const FileStamp& s) { return number(s.volume, 4) + number(s.index, 8) + number(s.lastWrite, 8); };
    std::string folder;
    for (wchar_t c : kFolder) folder += number(static_cast<std::uint16_t>(c), 2);
    std::string expected = std::string("SRLJRNL2") + number(2, 4) + text(folder);
    for (const JournalEntry& e : entries) {
        expected += text(e.file) + number(e.existed, 1) + number(e.method == SaveMethod::Rename, 1) + stamp(e.was) +
                    stamp(e.put) + text(e.before) + text(e.after);
    }
    expected += number(expected.size(), 8);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : expected) {
        crc ^= static_cast<unsigned char>(byte);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    expected += number(~crc, 4);
    EXPECT_EQ(EncodeJournal(entries, kFolder), expected);
    const std::vector<JournalPart> parts = {PartOf(entries[0]), PartOf(entries[1])};
    EXPECT_EQ(EncodeJournalParts(kFolder, parts), expected);
}

TEST(Journal, ItsNameCarriesItsProcessId) {
    bool pending = true;
    EXPECT_EQ(JournalOwner(JournalNameOf(4242), &pending), 4242u);
    EXPECT_FALSE(pending);
    EXPECT_EQ(JournalOwner(JournalNameOf(4294967295u, true), &pending), 4294967295u);
    EXPECT_TRUE(pending);
    EXPECT_EQ(JournalOwner(L"SORELUNE-17.JOURNAL"), 17u);
    // The other names, where the first is taken by a directory: whole journals only.
    EXPECT_EQ(JournalNameOf(4242, false, 3), L"sorelune-4242-3.journal");
    EXPECT_EQ(JournalOwner(JournalNameOf(4242, false, 3), &pending), 4242u);
    EXPECT_FALSE(pending);
    for (const wchar_t* name : {L"sorelune-.journal", L"sorelune-4294967296.journal", L"sorelune-12.journal.bak",
                                L"sorelune-12x.journal", L"other-12.journal", L"sorelune-0.journal",
                                L"sorelune-12-.journal", L"sorelune-12-3.journal.new", L"sorelune-12-3",
                                L"sorelune-12-3x.journal"}) {
        EXPECT_EQ(JournalOwner(name), 0u) << name;
    }
}

}  // namespace
}  // namespace sorelune
