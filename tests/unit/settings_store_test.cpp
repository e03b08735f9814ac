// ReadSetting and WriteSetting on a throwaway folder, through the real profile functions.
#include "settings_store/settings_store.h"

#include <gtest/gtest.h>

#include "file_commit/profile_text.h"
#include "settings_store/setting_keys.h"
#include "tests/support/files.h"

namespace sorelune {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    SettingsStore store{folder.path()};
};

TEST_F(SettingsStoreTest, ReadsEachKeyFromTheFileItIsAskedFor) {
    folder.Write("settings.ini", "[settings]\r\nCopyPath=D:\\data\r\nDevCount=9\r\n");
    folder.Write("corvanta.ini", "[settings]\r\nDevCount=4\r\nAutoOverlay=1\r\n");
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "D:\\data");
    EXPECT_EQ(store.ReadSetting(kCorvantaIni, "DevCount"), "4");
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "DevCount"), "9");
    EXPECT_EQ(store.ReadSetting(kCorvantaIni, "CopyPath"), "");
}

TEST_F(SettingsStoreTest, AbsentOrEmptyValuesReadAsEmptyText) {
    folder.Write("settings.ini", "[other]\r\nCopyPath=elsewhere\r\n[settings]\r\nReserveSpace=\r\n");
    EXPECT_EQ(store.ReadSetting("missing.ini", "CopyPath"), "");       // no file
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "");        // key only in another section
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyParalls"), "");     // no such key
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "ReserveSpace"), "");    // Key=
    EXPECT_EQ(SettingsStore(folder.path() + "nowhere\\").ReadSetting(kSettingsIni, "CopyPath"), "");
}

// The tool's rule: a key or a path of nothing but blanks reads as empty,
// where the platform's reader would give the section's key names or read
// win.ini.
TEST_F(SettingsStoreTest, ABlankKeyOrPathReadsEmpty) {
    folder.Write("settings.ini", "[settings]\r\nCopyPath=found\r\n");
    EXPECT_EQ(store.ReadSetting(kSettingsIni, " \t"), "");
    EXPECT_EQ(SettingsStore(" ").ReadSetting("", "CopyPath"), "");
}

TEST_F(SettingsStoreTest, GbkBytesComeBackByteForByte) {
    const std::string path = "D:\\\xB2\xC9\xBC\xAF\xCA\xFD\xBE\xDD\\\x95\x5C";  // D:\采集数据\ + a 0x5C trail byte
    folder.Write("settings.ini", "[settings]\r\nCopyPath=" + path + "\r\n");
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), path);
    EXPECT_TRUE(store.WriteSetting(kSettingsIni, "ReserveSpace", "\xD2\xBB\xB0\xD9"));  // 一百
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "ReserveSpace"), "\xD2\xBB\xB0\xD9");
}

// The tool's rule: a value is read whole, never cut at the first buffer, or
// the next save would write it back cut. Around that buffer's size, where
// the platform's reader cuts.
TEST_F(SettingsStoreTest, AValueLongerThanTheFirstBufferIsReadWhole) {
    for (std::size_t length : {kFirstValueBuffer - 2, kFirstValueBuffer - 1, kFirstValueBuffer, 2 * kFirstValueBuffer}) {
        std::string value;
        for (std::size_t i = 0; i < length; ++i) value += static_cast<char>('A' + i % 26);
        folder.Write("settings.ini", "[settings]\r\nCopyPath=" + value + "\r\nReserveSpace=5\r\n");
        EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), value) << length;
        EXPECT_EQ(store.ReadSetting(kSettingsIni, "ReserveSpace"), "5");
    }
}

TEST_F(SettingsStoreTest, EmptyValueKeepsTheKeyAndOtherLinesStay) {
    const std::string path = folder.Write("settings.ini", "; kept\r\n[settings]\r\nCopyPath=old\r\nOther=x\r\n");
    EXPECT_TRUE(store.WriteSetting(kSettingsIni, "CopyPath", ""));
    const std::string content = ReadFileBytes(path);
    EXPECT_NE(content.find("CopyPath="), std::string::npos) << content;
    EXPECT_EQ(content.find("old"), std::string::npos) << content;
    EXPECT_NE(content.find("; kept"), std::string::npos) << content;
    EXPECT_NE(content.find("Other=x"), std::string::npos) << content;
    EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), "");
}

TEST_F(SettingsStoreTest, WritesValuesWholeWhateverTheirLength) {
    for (std::size_t length : {1u, 20000u, 32766u, 32767u, 40000u, std::size_t{1} << 20}) {
        // Letters with whole GBK characters (采) among them.
        std::string value(length, 'v');
        for (std::size_t i = 0; i + 1 < length; i += 7) value.replace(i, 2, "\xB2\xC9");
        ASSERT_TRUE(store.WriteSetting(kSettingsIni, "CopyPath", value)) << length;
        ASSERT_TRUE(store.WriteSetting(kSettingsIni, "ReserveSpace", "7")) << length;
        EXPECT_EQ(store.ReadSetting(kSettingsIni, "CopyPath"), value) << length;
        EXPECT_EQ(store.ReadSetting(kSettingsIni, "ReserveSpace"), "7") << length;
    }
    // An ANSI file stays ANSI: the GBK bytes are in the file as they are.
    const std::string content = ReadFileBytes(store.PathOf(kSettingsIni));
    EXPECT_NE(content.find("\xB2\xC9v"), std::string::npos);
    EXPECT_NE(content.find("ReserveSpace=7"), std::string::npos);
}

TEST_F(SettingsStoreTest, ReportsAWriteThatTheFileSystemRefuses) {
    CreateDirectoryA(store.PathOf(kCorvantaIni).c_str(), nullptr);  // a folder where the file should be
    EXPECT_FALSE(store.WriteSetting(kCorvantaIni, "DevCount", "3"));
    EXPECT_FALSE(SettingsStore(folder.path() + "missing\\").WriteSetting(kSettingsIni, "CopyPath", "x"));
    EXPECT_TRUE(store.WriteSetting(kSettingsIni, "CopyPath", "x"));
}

TEST_F(SettingsStoreTest, WriteCreatesAMissingFile) {
    EXPECT_TRUE(store.WriteSetting(kCorvantaIni, "DevCount", "8"));
    EXPECT_EQ(store.ReadSetting(kCorvantaIni, "DevCount"), "8");
}

}  // namespace
}  // namespace sorelune
