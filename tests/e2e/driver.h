// Drives the real sorelune.exe from outside: starts it, finds its window,
// reads its controls and types into it, the way an operator's input arrives.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/unique_handle.h"

namespace sorelune::e2e {

// InstallDir as the tool sees it, with its closing backslash.
std::string InstallPath(const char* file = "");

// An empty InstallDir (created, with any earlier content removed).
void ResetInstallDir();
void WriteInstallFile(const char* file, const std::string& bytes);
std::string ReadInstallFile(const char* file);
// Every file in InstallDir with its bytes: what "nothing written" compares.
std::map<std::string, std::string> InstallDirContent();

// Polls `done` every `pollMs` milliseconds until it holds or `timeoutMs` passes.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000, DWORD pollMs = 10);

// One run of sorelune.exe (or of `exePath`, a program with the same kind
// of window), ended by force if a test leaves it running.
class Tool {
public:
    explicit Tool(const std::string& workingDir = "C:\\windows", const std::string& exePath = "");
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    bool started() const { return static_cast<bool>(process_); }
    DWORD pid() const { return pid_; }
    HANDLE process() const { return process_.get(); }

    // The visible settings window of this process, or null after the timeout.
    HWND WaitForWindow(DWORD timeoutMs = 10000);
    HWND window() const { return window_; }

    // A message box ("#32770") of this process, or null after the timeout.
    HWND WaitForMessageBox(DWORD timeoutMs = 10000) const;

    // True with the exit code once the process has ended within the timeout.
    bool WaitForExit(DWORD* exitCode, DWORD timeoutMs = 10000) const;

    HWND Control(int id) const { return GetDlgItem(window_, id); }
    // The control that has the keyboard focus in the tool's thread.
    HWND Focus() const;
    // Brings the window to the foreground so that typed input reaches it.
    bool Activate() const;

private:
    UniqueHandle process_;
    UniqueHandle thread_;
    DWORD pid_ = 0;
    DWORD tid_ = 0;
    HWND window_ = nullptr;
};

// Starts the tool into `tool` and waits for its window; null, with a
// failure noted, when it did not start or show one.
HWND StartTool(std::unique_ptr<Tool>& tool);

// Reads a window's text across processes without risking a hang. A text
// too long for one WM_GETTEXT (Wine 10 crashes a receiver handed a reply
// buffer of 1 MiB or more) is copied out of its edit box through the
// clipboard instead, which selects the whole text for a moment: read such a
// box only once what was typed into it has arrived (see TextLengthOf).
std::string TextOf(HWND window);
// The same as Unicode, as a Unicode program reads it, for texts of less
// than 128 K characters.
std::wstring WideTextOf(HWND window);
// What WM_GETTEXTLENGTH reports: never less than the text's length.
std::size_t TextLengthOf(HWND window);
bool IsCheckedBox(HWND checkBox);
struct Box {
    int left, top, width, height;
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};
// A control's rectangle in its parent's client area; a top-level window's on the screen.
Box BoxOf(HWND window);

// What a message box shows: its caption and its text (read as ANSI and as
// Unicode), whether it has an icon and which of the standard ones it looks
// like, its buttons.
struct MessageBoxView {
    std::string caption;
    std::string text;
    std::wstring wideCaption;
    std::wstring wideText;
    bool hasIcon = false;
    int standardIcon = 0;  // the IconNumber of IDI_WARNING, IDI_ERROR, IDI_INFORMATION or IDI_QUESTION
    int buttons = 0;
    HWND owner = nullptr;
    RECT iconRect = {};  // on the screen
    RECT textRect = {};
};
MessageBoxView ReadMessageBox(HWND box);
// The resource number of a standard icon (IDI_WARNING and the like).
template <typename Id>
int IconNumber(Id id) {
    return static_cast<int>(reinterpret_cast<ULONG_PTR>(id));
}
// Clicks the box's OK button, as the operator would.
void DismissMessageBox(HWND box);

void PressKey(WORD vk, bool shift = false, bool alt = false);
void TypeText(const std::wstring& text);
void ClickCentre(HWND window);
// Gives `input` to the tool's `window` until `taken` holds, up to three
// times; whether it holds at last. Under Wine an input is now and then lost
// (a box just up, most often). It is given again only once the window's thread
// has answered a message since and `taken` still does not hold, so an input
// that is merely slow is not taken twice. Each repeat is logged to stderr
// with `what` and the try ("e2e: given again, try 2 of 3: ...").
bool GiveUntilTaken(HWND window, const std::string& what, const std::function<void()>& input,
                    const std::function<bool()>& taken);
// Clicks a control of the tool's until `taken` holds (see GiveUntilTaken).
bool ClickUntil(HWND control, const std::function<bool()>& taken);
// How many presses GiveUntilTaken gave and how many of them again, to stderr.
void ReportPressesGivenAgain();

}  // namespace sorelune::e2e
