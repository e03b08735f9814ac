// The window and a confirm while other programs write the INI files: the
// main program rewriting them all the time, another program changing keys
// while the window is open, and a second window of the tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/confirm_fixture.h"
#include "tests/support/files.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"
#include "ui/restart_warning.h"

namespace sorelune::e2e {
namespace {

constexpr char kSettingsIni[] =
    "; written by the main program\r\n[upload]\r\nServer=10.0.0.5\r\n[settings]\r\n"
    "CopyPath=D:\\CorvantaData\\copy\r\nReserveSpace=50\r\nCopyParalls=4\r\nDevLogFlag=1\r\nKeepDays=30\r\n"
    "[network]\r\nPort=9000\r\n";
constexpr char kCorvantaIni[] = "[ports]\r\nCOM1=on\r\n[settings]\r\nDevCount=8\r\nAutoOverlay=0\r\nHuntPortFlag=1\r\n";

// What the fixtures store, key by key, in the order of kShownKeys.
const char* const kStored[] = {"D:\\CorvantaData\\copy", "50", "4", "1", "8", "0", "1"};

void WriteFixtures(std::size_t padding = 0) {
    // Padding in a section of its own makes the files take longer to rewrite.
    const std::string pad = padding ? "[notes]\r\nPad=" + std::string(padding, 'p') + "\r\n" : "";
    WriteInstallFile("settings.ini", kSettingsIni + pad);
    WriteInstallFile("corvanta.ini", kCorvantaIni + pad);
}

void SetText(const Tool& tool, int control, const wchar_t* text) {
    SendMessageW(tool.Control(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Presses a window's confirm button without waiting for anything.
void PostConfirm(const Tool& tool) {
    PostMessageW(tool.window(), WM_COMMAND, MAKEWPARAM(IDC_BUTTON_CONFIRM, BN_CLICKED),
                 reinterpret_cast<LPARAM>(tool.Control(IDC_BUTTON_CONFIRM)));
}

// Answers a box by its own OK button's command: two boxes may lie one over the other.
void AnswerBox(HWND box) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// The box a window shows after `earlier` is gone: here, the warning that
// no main program was started, since none is installed.
HWND NextBox(const Tool& tool, HWND earlier) {
    HWND next = nullptr;
    WaitUntil([&] {
        next = tool.WaitForMessageBox(0);
        return next && next != earlier;
    });
    return next;
}

class MeanwhileTest : public ConfirmFixture {
protected:
    void TearDown() override {
        tool_.reset();
        standIns_.EndAll();
    }
    void ExpectStored(const ShownValues& values) const {
        for (std::size_t i = 0; i < kShownKeyCount; ++i) {
            EXPECT_EQ(ValueIn(kShownKeys[i].file, kShownKeys[i].key), values[i]) << kShownKeys[i].key;
        }
    }
};

TEST_F(MeanwhileTest, WhileTheMainProgramRewritesItsFilesTheWindowShowsThemAndAnUntouchedConfirmKeepsThem) {
    for (const char* mode : {"profile", "whole"}) {
        SCOPED_TRACE(mode);
        WriteFixtures(4096);
        {
            Writer settings("settings.ini", std::string("120 ") + mode + " 1");
            Writer corvanta("corvanta.ini", std::string("120 ") + mode + " 1");
            ASSERT_TRUE(WaitUntil([&] { return settings.LastTick() > 0 && corvanta.LastTick() > 0; }));
            for (int run = 0; run < 6; ++run) {
                SCOPED_TRACE("start " + std::to_string(run));
                Start();
                for (std::size_t i = 0; i < kShownKeyCount; ++i) EXPECT_EQ(ShownValue(*tool_, kShownKeys[i]), kStored[i]) << kShownKeys[i].key;
                HWND box = Confirm();
                ExpectSuccessBox(box);
                DismissMessageBox(box);
                DismissNotStartedWarning();  // no main program is installed here
                ExpectExitZero();
            }
            EXPECT_TRUE(settings.Stop());
            EXPECT_TRUE(corvanta.Stop());
        }
        ExpectStored(kStored);
        EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
        EXPECT_NE(ValueIn("settings.ini", "Tick"), "<missing>");
        EXPECT_EQ(StrayFiles(), std::vector<std::string>());
        standIns_.EndAll();
    }
}

TEST_F(MeanwhileTest, WhatAnotherProgramChangedWhileTheWindowWasOpenIsKeptBesideTheOperatorsChange) {
    WriteFixtures();
    Start();
    // Another program: the storage path, and a flag the window shows cleared.
    ASSERT_TRUE(WritePrivateProfileStringA("settings", "CopyPath", "E:\\elsewhere", InstallPath("settings.ini").c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("settings", "AutoOverlay", "1", InstallPath("corvanta.ini").c_str()));
    // The operator: the number of ports.
    ClickCentre(Control(IDC_EDIT_DEV_COUNT));
    PressKey(VK_END);
    TypeText(L"0");
    ASSERT_TRUE(WaitUntil([&] { return TextOf(Control(IDC_EDIT_DEV_COUNT)) == "80"; }, 5000));
    HWND box = Confirm();
    ExpectSuccessBox(box);
    DismissMessageBox(box);
    DismissNotStartedWarning();
    ExpectExitZero();
    const char* const expected[] = {"E:\\elsewhere", "50", "4", "1", "80", "1", "1"};
    ExpectStored(expected);
    EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
}

TEST_F(MeanwhileTest, TwoWindowsEachKeepTheirOwnChangeAndTheLaterSaveHoldsWhereBothChangedAKey) {
    // The first window changes ReserveSpace (settings.ini), the second
    // DevCount (corvanta.ini); both change CopyParalls.
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "confirmed at once" : "confirmed in turn");
        WriteFixtures();
        Tool windows[2];
        for (Tool& tool : windows) ASSERT_NE(tool.WaitForWindow(), nullptr);
        SetText(windows[0], IDC_EDIT_RESERVE_SPACE, L"70");
        SetText(windows[0], IDC_EDIT_COPY_PARALLS, L"11");
        SetText(windows[1], IDC_EDIT_DEV_COUNT, L"16");
        SetText(windows[1], IDC_EDIT_COPY_PARALLS, L"22");
        HWND boxes[2] = {};
        for (int i = 0; i < 2; ++i) {
            PostConfirm(windows[i]);
            if (atOnce) continue;
            boxes[i] = windows[i].WaitForMessageBox();
            ASSERT_NE(boxes[i], nullptr);
        }
        for (int i = 0; i < 2; ++i) {
            if (!boxes[i]) boxes[i] = windows[i].WaitForMessageBox(20000);  // the later save waits for the earlier
            ASSERT_NE(boxes[i], nullptr);
            EXPECT_EQ(ReadMessageBox(boxes[i]).wideText, kSavedText);
        }
        for (int i = 0; i < 2; ++i) {
            AnswerBox(boxes[i]);
            HWND warning = NextBox(windows[i], boxes[i]);
            ASSERT_NE(warning, nullptr);
            EXPECT_EQ(ReadMessageBox(warning).wideCaption, kRestartWarningCaption);
            AnswerBox(warning);
            DWORD code = 1;
            EXPECT_TRUE(windows[i].WaitForExit(&code));
            EXPECT_EQ(code, 0u);
        }
        EXPECT_EQ(ValueIn("settings.ini", "ReserveSpace"), "70");
        EXPECT_EQ(ValueIn("corvanta.ini", "DevCount"), "16");
        const std::string shared = ValueIn("settings.ini", "CopyParalls");
        if (atOnce) {
            EXPECT_TRUE(shared == "11" || shared == "22") << shared;
        } else {
            EXPECT_EQ(shared, "22");
        }
        EXPECT_EQ(ValueIn("settings.ini", "CopyPath"), kStored[0]);
        EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
        EXPECT_EQ(StrayFiles(), std::vector<std::string>());
        standIns_.EndAll();
    }
}

TEST_F(MeanwhileTest, AWriteOfTheOldBytesRightAfterTheSavesRenameShowsAndTheSaveIsMadeOverIt) {
    // The platform's profile writer reads a file and then writes it; the
    // save's rename may fall between the two. cut_save.exe plays that
    // write right after its rename, and tries it again once the file is in
    // place, which must fail: the file is held again.
    WriteFixtures();
    DWORD pid = 0;
    {
        const UniqueHandle save = StartHelper("CUT_SAVE_EXE", "stale", &pid);
        ASSERT_TRUE(save);
        ASSERT_EQ(WaitForSingleObject(save.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 0;
        GetExitCodeProcess(save.get(), &code);
        EXPECT_NE(code, 4u) << "the write right after the rename could not be made";
        EXPECT_NE(code, 5u) << "a write went through once the file was in place";
        EXPECT_EQ(code, 0u);
    }
    // The values cut_save.exe saves, and the other program's write.
    const char* const saved[] = {"D:\\cut\\new path", "70", "9", "0", "16", "0", "0"};
    ExpectStored(saved);
    EXPECT_EQ(ValueIn("settings.ini", "Tick"), "1");
    EXPECT_EQ(ValueIn("settings.ini", "KeepDays"), "30");
    EXPECT_TRUE(HasLine("settings.ini", "Server=10.0.0.5"));
    EXPECT_EQ(Journals(InstallPath()), std::vector<std::string>());
    EXPECT_EQ(StagedInTemp(pid), std::vector<std::string>());
    EXPECT_EQ(StrayFiles(), std::vector<std::string>());
}

}  // namespace
}  // namespace sorelune::e2e
