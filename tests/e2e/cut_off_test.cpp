// A save cut off in the middle (the tool ended by force) is undone by the
// next start of the tool: both files byte for byte as before the save, or
// both new where only the journal's removal was cut off; the window shows
// them, and no journal and no copy is left. Where the main program wrote a
// file after the cut-off, the two files still end on one side, its write
// kept. cut_save.exe runs the real save and ends itself at the chosen point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/confirm_fixture.h"
#include "tests/support/files.h"

namespace sorelune::e2e {
namespace {

constexpr char kOwnPrefix[] = "cut-";  // the test's own files in InstallDir

// settings.ini as the main program writes it, padded to `size` bytes in a section of its own.
std::string SettingsIni(std::size_t size) {
    std::string text = "; written by the main program\r\n[settings]\r\nCopyPath=D:\\CorvantaData\\copy\r\n"
                       "ReserveSpace=50\r\nCopyParalls=4\r\nDevLogFlag=1\r\nKeepDays=30\r\n[notes]\r\nPad=";
    text += std::string(size > text.size() + 2 ? size - text.size() - 2 : 1, 'p') + "\r\n";
    return text;
}
constexpr char kCorvantaIni[] = "[ports]\r\nCOM1=on\r\n[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=1\r\n";

// The window's values before the save, and those cut_save.exe saves, in the order of kShownKeys.
const char* const kBefore[] = {"D:\\CorvantaData\\copy", "50", "4", "1", "8", "1", "1"};
const char* const kSaved[] = {"D:\\cut\\new path", "70", "9", "0", "16", "0", "0"};
static_assert(std::size(kBefore) == kShownKeyCount && std::size(kSaved) == kShownKeyCount, "one value per shown key");

// Journals anywhere a save may put one.
std::vector<std::string> Journals() { return sorelune::Journals(InstallPath()); }

class CutOffTest : public ConfirmFixture {
protected:
    // cut_save.exe run until it ends itself at `point`; its process id.
    static void CutSave(const char* point, DWORD* pid) {
        const UniqueHandle cut = StartHelper("CUT_SAVE_EXE", point, pid);
        ASSERT_TRUE(cut);
        ASSERT_EQ(WaitForSingleObject(cut.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 0;
        GetExitCodeProcess(cut.get(), &code);
        ASSERT_EQ(code, 9u) << "the save did not reach the point it was to be cut off at";
    }
    void TearDown() override {
        tool_.reset();
        standIns_.EndAll();
    }
};

TEST_F(CutOffTest, TheNextStartUndoesASaveCutOffAtAnyPointAndLeavesNothingBehind) {
    const struct {
        const char* name;
        const char* point;
        std::size_t settingsSize;
        bool inPlace;  // settings.ini has a second name, so it is written over in place
        bool bothNew;
    } cases[] = {
        {"after the journal is flushed", "journal", 2000, false, false},
        {"after the first file is renamed over", "first", 2000, false, false},
        {"after the first file is written over in place", "first", 2000, true, false},
        {"in the middle of writing a file larger than one write", "piece", 1536 * 1024, true, false},
        {"after both files, before the journal goes", "both", 2000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInstallDir();
        const std::string settings = SettingsIni(c.settingsSize);
        WriteInstallFile("settings.ini", settings);
        WriteInstallFile("corvanta.ini", kCorvantaIni);
        const std::string second = InstallPath((std::string(kOwnPrefix) + "second-name.ini").c_str());
        if (c.inPlace) {
            ASSERT_TRUE(CreateHardLinkA(second.c_str(), InstallPath("settings.ini").c_str(), nullptr));
        }

        DWORD cutPid = 0;
        ASSERT_NO_FATAL_FAILURE(CutSave(c.point, &cutPid));
        EXPECT_EQ(Journals().size(), 1u);
        if (c.point != std::string("journal")) {
            EXPECT_TRUE(ReadInstallFile("settings.ini") != settings) << "the cut-off save changed nothing";
        }

        Start();
        for (std::size_t i = 0; i < kShownKeyCount; ++i) {
            EXPECT_EQ(ShownValue(*tool_, kShownKeys[i]), (c.bothNew ? kSaved : kBefore)[i]) << kShownKeys[i].key;
        }
        PostMessageW(tool_->window(), WM_CLOSE, 0, 0);
        ExpectExitZero();

        if (c.bothNew) {
            for (std::size_t i = 0; i < kShownKeyCount; ++i) {
                EXPECT_EQ(ValueIn(kShownKeys[i].file, kShownKeys[i].key), kSaved[i]) << kShownKeys[i].key;
            }
            EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
        } else {
            EXPECT_TRUE(ReadInstallFile("settings.ini") == settings) << "settings.ini is not as before the save";
            EXPECT_EQ(ReadInstallFile("corvanta.ini"), kCorvantaIni);
        }
        if (c.inPlace) {
            EXPECT_TRUE(ReadFileBytes(second) == ReadInstallFile("settings.ini"));
        }
        EXPECT_EQ(Journals(), std::vector<std::string>());
        EXPECT_EQ(StrayFiles(kOwnPrefix), std::vector<std::string>());
        EXPECT_EQ(StagedInTemp(cutPid), std::vector<std::string>());
    }
}

TEST_F(CutOffTest, AfterAnotherProgramWroteAFileSinceTheCutOffBothFilesEndOnOneSideWithItsWriteKept) {
    const struct {
        const char* point;
        const char* writtenFile;  // where the main program writes a key of its own after the cut-off
        bool endsNew;
    } cuts[] = {
        // settings.ini, the first file, holds the new values; corvanta.ini the old.
        {"first", "settings.ini", true},
        {"first", "corvanta.ini", false},
        // Both new: only the journal's removal was cut off.
        {"both", "settings.ini", true},
        {"both", "corvanta.ini", true},
    };
    for (const bool inPlace : {false, true}) {
        for (const std::size_t settingsSize : {std::size_t{2000}, std::size_t{1} << 20}) {
            for (const auto& c : cuts) {
                SCOPED_TRACE(std::string(c.point) + ", then " + c.writtenFile + " written, " +
                             (inPlace ? "in place, " : "renamed, ") + std::to_string(settingsSize) + " bytes");
                ResetInstallDir();
                WriteInstallFile("settings.ini", SettingsIni(settingsSize));
                WriteInstallFile("corvanta.ini", kCorvantaIni);
                std::vector<std::pair<std::string, std::string>> seconds;  // (second name, file)
                if (inPlace) {
                    for (const char* file : {"settings.ini", "corvanta.ini"}) {
                        const std::string second = InstallPath((kOwnPrefix + std::string(file)).c_str());
                        ASSERT_TRUE(CreateHardLinkA(second.c_str(), InstallPath(file).c_str(), nullptr));
                        seconds.emplace_back(second, file);
                    }
                }
                DWORD cutPid = 0;
                ASSERT_NO_FATAL_FAILURE(CutSave(c.point, &cutPid));
                ASSERT_TRUE(WritePrivateProfileStringA("settings", "WrittenBy", "main",
                                                       InstallPath(c.writtenFile).c_str()));

                Start();
                for (std::size_t i = 0; i < kShownKeyCount; ++i) {
                    EXPECT_EQ(ShownValue(*tool_, kShownKeys[i]), (c.endsNew ? kSaved : kBefore)[i])
                        << kShownKeys[i].key;
                }
                PostMessageW(tool_->window(), WM_CLOSE, 0, 0);
                ExpectExitZero();

                for (std::size_t i = 0; i < kShownKeyCount; ++i) {
                    EXPECT_EQ(ValueIn(kShownKeys[i].file, kShownKeys[i].key), (c.endsNew ? kSaved : kBefore)[i])
                        << kShownKeys[i].key;
                }
                EXPECT_EQ(ValueIn(c.writtenFile, "WrittenBy"), "main");
                EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
                EXPECT_EQ(ValueIn("corvanta.ini", "COM1"), "<missing>");  // [ports], not [settings]
                EXPECT_TRUE(HasLine("corvanta.ini", "COM1=on"));
                for (const auto& [second, file] : seconds) {
                    EXPECT_TRUE(ReadFileBytes(second) == ReadInstallFile(file.c_str())) << file;
                }
                EXPECT_EQ(Journals(), std::vector<std::string>());
                EXPECT_EQ(StrayFiles(kOwnPrefix), std::vector<std::string>());
                EXPECT_EQ(StagedInTemp(cutPid), std::vector<std::string>());
            }
        }
    }
}

}  // namespace
}  // namespace sorelune::e2e
