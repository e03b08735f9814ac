// LoadStoredSettings on a throwaway folder, through the real file and profile functions.
#include "settings_store/settings_load.h"

#include <gtest/gtest.h>

#include "base/unique_handle.h"
#include "tests/support/files.h"
#include "tests/support/per_setting.h"

namespace sorelune {
namespace {

class SettingsLoadTest : public ::testing::Test {
protected:
    // In the order of the key table.
    std::array<std::string, kSettingCount> Stored() const {
        return PerSetting<std::string>({"D:\\data", "50", "4", "8", "1", "yes", "0"});
    }
    void WriteBoth() const {
        folder.Write("settings.ini", "; kept\r\n[settings]\r\nCopyPath=D:\\data\r\nReserveSpace=50\r\nCopyParalls=4\r\n"
                                     "DevLogFlag=0\r\n");
        folder.Write("corvanta.ini", "[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=yes\r\n");
    }

    TempFolder folder;
    SettingsStore store{folder.path()};
};

TEST_F(SettingsLoadTest, ReadsEachKeyFromItsFileAndLeavesNoCopy) {
    WriteBoth();
    const StoredSettings stored = LoadStoredSettings(store);
    EXPECT_EQ(stored.values, Stored());
    EXPECT_TRUE(stored.unreadFiles.empty());
    EXPECT_EQ(StagedInTemp(GetCurrentProcessId()), std::vector<std::string>());
    EXPECT_EQ(FilesMatching(folder.path() + "*"), (std::vector<std::string>{"corvanta.ini", "settings.ini"}));
}

TEST_F(SettingsLoadTest, AbsentFilesReadEmptyAndAFileHeldWithoutSharingIsUnread) {
    folder.Write("corvanta.ini", "[settings]\r\nDevCount=8\r\n");
    {
        const StoredSettings stored = LoadStoredSettings(store);
        EXPECT_EQ(stored.values, PerSetting<std::string>({"", "", "", "8", "", "", ""}));
        EXPECT_TRUE(stored.unreadFiles.empty());
    }
    const UniqueHandle held(CreateFileA((folder.path() + "corvanta.ini").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const StoredSettings stored = LoadStoredSettings(store);
    EXPECT_EQ(stored.unreadFiles, std::vector<std::string>{kCorvantaIni});
    EXPECT_EQ(stored.values[IndexOf(SettingKey::DevCount)], "");
}

TEST_F(SettingsLoadTest, AFileKeptOpenForWritingPastTheWaitIsReadAsItIs) {
    WriteBoth();
    // A writer that shares everything and never lets go while the window loads.
    const UniqueHandle writer(CreateFileA((folder.path() + "settings.ini").c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    const StoredSettings stored = LoadStoredSettings(store);
    EXPECT_EQ(stored.values, Stored());
    EXPECT_TRUE(stored.unreadFiles.empty());
    EXPECT_EQ(StagedInTemp(GetCurrentProcessId()), std::vector<std::string>());
}

}  // namespace
}  // namespace sorelune
