// What the end-to-end tests of a confirm share: a clean InstallDir and the
// stand-ins, the tool started and brought to the front, its confirm button
// pressed, the box it shows read, and the exit that follows.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "settings_store/setting_keys.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/standin.h"
#include "tests/support/code_pages.h"
#include "tests/support/files.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {

// A key's value in section "settings" as the platform's own reader returns
// it, whole, or `absent`. The files are compared by content, since Wine's
// writer reformats lines it did not change.
std::string ValueIn(const char* file, const char* key, const char* absent = "<missing>");

// Whether a file of InstallDir has this line, whatever its line ends.
bool HasLine(const char* file, const std::string& wanted);

// The keys with the control that shows each, written out apart from the tool's tables.
struct ShownKey {
    const char* file;
    const char* key;
    int control;
    bool isFlag;
};
inline constexpr ShownKey kShownKeys[] = {
    {"settings.ini", "CopyPath", IDC_EDIT_COPY_PATH, false},
    {"settings.ini", "ReserveSpace", IDC_EDIT_RESERVE_SPACE, false},
    {"settings.ini", "CopyParalls", IDC_EDIT_COPY_PARALLS, false},
    {"settings.ini", "DevLogFlag", IDC_CHECK_DEV_LOG, true},
    {"corvanta.ini", "DevCount", IDC_EDIT_DEV_COUNT, false},
    {"corvanta.ini", "AutoOverlay", IDC_CHECK_AUTO_OVERLAY, true},
    {"corvanta.ini", "HuntPortFlag", IDC_CHECK_HUNT_PORT, true},
};
inline constexpr std::size_t kShownKeyCount = std::size(kShownKeys);
static_assert(kShownKeyCount == kSettingCount, "one row here for each key of kSettings");
// A value for each of kShownKeys, in its order. Passed by reference, a list
// of another length does not compile.
using ShownValues = const char* const[kShownKeyCount];

// What a window's control shows: an edit box's text, "1" or "0" for a check box.
std::string ShownValue(const Tool& tool, const ShownKey& key);

// A file's line in the failure box: its path, then what the system says the error means.
std::string FailureLine(const std::string& path, DWORD error);

// Files in InstallDir besides the two INI files, the main program and any
// whose name starts with `ownPrefix` (a test's own): staged copies left behind.
std::vector<std::string> StrayFiles(const char* ownPrefix = nullptr);

// Starts the helper program named by the environment variable `variable`
// with `arguments`; its process, or none (with the test failed).
UniqueHandle StartHelper(const char* variable, const std::string& arguments, DWORD* pid = nullptr);

// A program that keeps writing one INI file of InstallDir (WRITER_EXE, the
// profile writer stand-in), until it is told to stop. `options` follow the
// file and the log: SECONDS [MODE [PAUSE_MS]]; bounded in time even if the
// test dies, and told to stop long before.
class Writer {
public:
    Writer(const char* file, const std::string& options);
    ~Writer() { Stop(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    explicit operator bool() const { return static_cast<bool>(process_); }
    // The last tick whose write went through; 0 before the first.
    int LastTick() const;
    const std::string& log() const { return log_; }
    // True when it ended within ten seconds of being told.
    bool Stop();

private:
    TempFolder logs_;
    std::string log_;
    UniqueHandle process_;
};

class ConfirmFixture : public ::testing::Test {
protected:
    // The system code page the tests are written for: the operators' GBK.
    explicit ConfirmFixture(UINT codePage = 936) : codePage_(codePage) {}
    void SetUp() override;

    // Starts the tool, waits for its window and activates it.
    HWND Start();
    HWND Control(int id) const { return tool_->Control(id); }

    // Presses the confirm button, by a click or by Space once it has the
    // focus, and returns the message box it brings up.
    HWND Confirm(bool bySpace = false);
    void ExpectSuccessBox(HWND box) const;
    // The error box with exactly `text` (as an ANSI read gives it), and the
    // window blocked beneath it.
    void ExpectFailureBox(HWND box, const std::string& text) const;
    // The warning of a failed restart: its caption, `firstLine`, then
    // "program：reason" with the reason's inserts filled; a warning icon,
    // one button, no owner.
    void ExpectRestartWarning(HWND box, const wchar_t* firstLine, const std::string& program) const;
    // After the success box where InstallDir holds no main program: the
    // warning that it did not start, checked and dismissed.
    void DismissNotStartedWarning() const;
    // Confirms, where InstallDir holds no main program: the success box,
    // the warning that it did not start, and the exit that follows.
    void ConfirmSavedWithNoMainProgram();
    // After a failure box: the window is back, enabled, and nothing else is up.
    void ExpectStillOpen() const;
    void ExpectExitZero() const;

    // A message box of the tool's with one button and no owner, read as an
    // ANSI program reads it, or as a Unicode one.
    void ExpectBox(HWND box, const std::string& caption, const std::string& text, bool icon) const;
    void ExpectWideBox(HWND box, const std::wstring& caption, const std::wstring& text, bool icon) const;

    const UINT codePage_;
    StandIns standIns_;
    std::unique_ptr<Tool> tool_;
};

}  // namespace sorelune::e2e
