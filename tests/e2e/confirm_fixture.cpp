// The shared confirm steps, on the driver.
#include "tests/e2e/confirm_fixture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/code_page.h"
#include "process/main_program.h"
#include "tests/support/environment.h"
#include "ui/confirm.h"
#include "ui/control_ids.h"
#include "ui/restart_warning.h"

namespace sorelune::e2e {

// A check box is given as the digit an INI file holds for it, so one list of strings can serve the
// edit boxes and the flags alike.
std::string ShownValue(const Tool& tool, const ShownKey& key) {
    if (key.isFlag) return IsCheckedBox(tool.Control(key.control)) ? "1" : "0";
    return TextOf(tool.Control(key.control));
}

std::string ValueIn(const char* file, const char* key, const char* absent) {
    // Larger than any value a test stores; the platform's own limit is the file.
    static std::vector<char> value(std::size_t{8} << 20);
    // The returned length leaves out the terminating null. An empty value comes back as "", a key
    // that is not there as `absent`, so a test can tell the two apart.
    const DWORD length = GetPrivateProfileStringA("settings", key, absent, value.data(),
                                                  static_cast<DWORD>(value.size()), InstallPath(file).c_str());
    return std::string(value.data(), length);
}

std::string FailureLine(const std::string& path, DWORD error) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address into `text`, hence
    // the cast of a pointer to a pointer. If the call fails, `text` stays null and the reason is
    // left empty.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = text ? text : "";
    LocalFree(text);
    // System messages end in a line break, which goes here. For a reason of nothing but blanks,
    // find_last_not_of gives npos, npos + 1 wraps to 0, and the whole string is erased.
    reason.erase(reason.find_last_not_of(" \t\r\n") + 1);
    // The two bytes are GBK, so the line matches an ANSI read under code page 936, the fixture's
    // default.
    return path + "\xA3\xBA" + reason;  // a full-width colon
}

namespace {

// The lines of a file, whatever its line ends.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            // CR and LF each end a line, and the empty piece between them is dropped. Blank lines
            // go the same way: "a\r\n\r\nb" gives "a" and "b".
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

bool HasLine(const char* file, const std::string& wanted) {
    for (const std::string& line : LinesOf(ReadInstallFile(file))) {
        // The whole line has to match, so "CopyPath=" is found only where the value is empty.
        if (line == wanted) return true;
    }
    return false;
}

std::vector<std::string> StrayFiles(const char* ownPrefix) {
    std::vector<std::string> stray;
    for (const auto& [name, bytes] : InstallDirContent()) {
        // Compared without regard to case, as Windows compares file names; the prefix test below
        // does regard it.
        if (lstrcmpiA(name.c_str(), "settings.ini") == 0 || lstrcmpiA(name.c_str(), "corvanta.ini") == 0 ||
            lstrcmpiA(name.c_str(), "corvanta.exe") == 0) {
            continue;
        }
        if (ownPrefix && name.compare(0, std::strlen(ownPrefix), ownPrefix) == 0) continue;
        stray.push_back(name);
    }
    return stray;
}

// Starts the helper program named by the environment variable `variable`
// with `arguments`; its process, or none (with the test failed).
UniqueHandle StartHelper(const char* variable, const std::string& arguments, DWORD* pid) {
    const std::string exe = EnvironmentValue(variable);
    if (exe.empty()) {
        ADD_FAILURE() << variable << " is not set";
        return UniqueHandle();
    }
    // The quotes keep a path with spaces together as the first argument. `arguments` goes in as it
    // is, so callers quote their own paths.
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        ADD_FAILURE() << exe << " did not start";
        return UniqueHandle();
    }
    UniqueHandle thread(info.hThread);
    // Written only once the process has started; after a failure the caller's value is untouched.
    if (pid) *pid = info.dwProcessId;
    return UniqueHandle(info.hProcess);
}

// log_ is built from logs_, which must therefore stay declared before it in the class.
Writer::Writer(const char* file, const std::string& options) : log_(logs_.path() + "tick.txt") {
    process_ = StartHelper("WRITER_EXE", "\"" + InstallPath(file) + "\" \"" + log_ + "\" " + options);
}

// atoi gives 0 for text with no number in it, which serves as "no tick yet".
int Writer::LastTick() const { return std::atoi(ReadFileBytes(log_).c_str()); }

bool Writer::Stop() {
    // A writer that never started, or was already stopped, counts as ended. That lets the
    // destructor call this again after a test has done so.
    if (!process_) return true;
    // The writer is told by a file beside its log, tick.txt.stop; if it has not ended after ten
    // seconds, it is ended by force.
    WriteFileBytes(log_ + ".stop", "");
    const bool ended = WaitForSingleObject(process_.get(), 10000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process_.get(), 1);
    process_.reset();
    return ended;
}

void ConfirmFixture::SetUp() {
    // A fatal failure in SetUp keeps the test body from running, so nothing is tested under the
    // wrong code page.
    ASSERT_EQ(GetACP(), codePage_);
    ResetInstallDir();
}

HWND ConfirmFixture::Start() {
    // The new Tool is constructed before the assignment destroys the old one. Loops that start the
    // tool again call tool_.reset() first, so that two never overlap.
    tool_ = std::make_unique<Tool>();
    HWND window = tool_->WaitForWindow();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(tool_->Activate());
    return window;
}

namespace {

// Whether the tool has taken a confirm: it saves on its window's thread and
// then shows a box, which blocks the window, or closes.
bool TookConfirm(const Tool& tool) {
    // Any one sign is enough: the window gone, blocked, or a box already up.
    return !IsWindow(tool.window()) || !IsWindowEnabled(tool.window()) || tool.WaitForMessageBox(0) != nullptr;
}

}  // namespace

HWND ConfirmFixture::Confirm(bool bySpace) {
    EXPECT_TRUE(tool_->Activate());
    // A window still blocked by a box just gone would take no press.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(tool_->window()) != FALSE; }, 3000));
    HWND button = Control(IDC_BUTTON_CONFIRM);
    const auto taken = [&] { return TookConfirm(*tool_); };
    if (bySpace) {
        const auto onButton = [&] { return tool_->Focus() == button; };
        // Waits up to 300 ms for the focus before each Tab, so no Tab is pressed if the button
        // already has it, and a slow focus change is not overrun.
        for (int tabs = 0; tabs < 8 && !WaitUntil(onButton, 300); ++tabs) PressKey(VK_TAB);
        EXPECT_TRUE(onButton());
        GiveUntilTaken(tool_->window(), "space on the confirm button", [] { PressKey(VK_SPACE); }, taken);
    } else {
        ClickUntil(button, taken);
    }
    HWND box = tool_->WaitForMessageBox();
    EXPECT_NE(box, nullptr) << "no message box after confirm";
    return box;
}

namespace {

// What a box of the tool's is besides its texts.
void ExpectToolsBox(const MessageBoxView& view, bool icon, HWND window) {
    EXPECT_EQ(view.hasIcon, icon);
    EXPECT_EQ(view.buttons, 1);
    // With no owner to block, it takes a task-modal box to disable the settings window, so this
    // and the last check belong together.
    EXPECT_EQ(view.owner, nullptr);
    // Task-modal: the settings window takes no input while the box is up.
    EXPECT_FALSE(IsWindowEnabled(window));
}

}  // namespace

void ConfirmFixture::ExpectBox(HWND box, const std::string& caption, const std::string& text, bool icon) const {
    const MessageBoxView view = ReadMessageBox(box);
    EXPECT_EQ(view.caption, caption);
    EXPECT_EQ(view.text, text);
    ExpectToolsBox(view, icon, tool_->window());
}

void ConfirmFixture::ExpectWideBox(HWND box, const std::wstring& caption, const std::wstring& text, bool icon) const {
    // Compared as UTF-16, since an ANSI read under code page 1252 could not carry the Chinese
    // texts.
    const MessageBoxView view = ReadMessageBox(box);
    EXPECT_EQ(view.wideCaption, caption);
    EXPECT_EQ(view.wideText, text);
    ExpectToolsBox(view, icon, tool_->window());
}

void ConfirmFixture::ExpectSuccessBox(HWND box) const {
    ExpectBox(box, InCodePage(kSavedCaption), InCodePage(kSavedText), false);
}

void ConfirmFixture::ExpectFailureBox(HWND box, const std::string& text) const {
    ExpectBox(box, InCodePage(kSaveFailedCaption), text, true);
}

namespace {

std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t begin = 0;
    // Splits at CRLF only and, unlike the narrow overload, keeps empty lines. For "ab\r\ncd", end
    // is 2, begin moves to 4, and the rest, "cd", is added after the loop.
    for (std::size_t end; (end = text.find(L"\r\n", begin)) != std::wstring::npos; begin = end + 2) {
        lines.push_back(text.substr(begin, end - begin));
    }
    lines.push_back(text.substr(begin));
    return lines;
}

}  // namespace

void ConfirmFixture::ExpectRestartWarning(HWND box, const wchar_t* firstLine, const std::string& program) const {
    ASSERT_NE(box, nullptr) << "no warning after a failed restart";
    const MessageBoxView view = ReadMessageBox(box);
    EXPECT_EQ(view.wideCaption, kRestartWarningCaption);
    EXPECT_EQ(view.standardIcon, IconNumber(IDI_WARNING));
    ExpectToolsBox(view, true, tool_->window());
    const std::vector<std::wstring> lines = LinesOf(view.wideText);
    // A reason with a line break of its own, even at its end, would make a third line and fail
    // here.
    ASSERT_EQ(lines.size(), 2u) << view.text;
    EXPECT_EQ(lines[0], firstLine);
    const std::wstring head = Widen(program) + L"\uFF1A";  // a full-width colon
    // Fatal, because the substr below throws if the line is shorter than `head`.
    ASSERT_EQ(lines[1].substr(0, head.size()), head) << view.text;
    const std::wstring reason = lines[1].substr(head.size());
    EXPECT_FALSE(reason.empty()) << "no reason given";
    // Some system messages hold a place for a file name, such as "%1 is not a valid Win32
    // application."
    EXPECT_EQ(reason.find(L"%1"), std::wstring::npos) << "an insert left unfilled: " << view.text;
}

void ConfirmFixture::DismissNotStartedWarning() const {
    HWND box = tool_->WaitForMessageBox();
    ExpectRestartWarning(box, kNotStartedText, InstallPath(kMainProgramExe));
    // The null check in ExpectRestartWarning returns only from that method, so the box is tested
    // again here.
    if (box) DismissMessageBox(box);
}

void ConfirmFixture::ConfirmSavedWithNoMainProgram() {
    HWND box = Confirm();
    ExpectSuccessBox(box);
    DismissMessageBox(box);
    DismissNotStartedWarning();
    ExpectExitZero();
    tool_.reset();
}

void ConfirmFixture::ExpectStillOpen() const {
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(tool_->window()) != FALSE; }, 3000));
    Sleep(300);  // time for a wrong restart or close to show
    EXPECT_EQ(tool_->WaitForMessageBox(0), nullptr);
    // A wait of zero only asks: WAIT_TIMEOUT means the process is still running.
    EXPECT_EQ(WaitForSingleObject(tool_->process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

void ConfirmFixture::ExpectExitZero() const {
    // Starts at a value other than 0, so a code that was never filled in cannot pass for a clean
    // exit.
    DWORD code = 1234;
    ASSERT_TRUE(tool_->WaitForExit(&code))
        << "the tool did not close" << (tool_->WaitForMessageBox(0) ? "; a message box is still up" : "");
    EXPECT_EQ(code, 0u);
}

}  // namespace sorelune::e2e
