// The end-to-end driver: plain Win32 calls from a separate process.
#include "tests/e2e/driver.h"

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "ui/app_state.h"
#include "tests/e2e/this_machine.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {

std::string InstallPath(const char* file) {
    // Every test that touches the install folder names it through here.
    ExitUnlessMayTouch();
    // No separator is added between the two parts, so kInstallDir has to end in a backslash.
    return std::string(kInstallDir) + file;
}

// CreateDirectoryA makes one level at a time, so the parent comes before the install folder. The
// results are ignored because the parent usually exists already, which makes its call fail without
// harm.
void ResetInstallDir() {
    RemoveTree(InstallPath());
    CreateDirectoryA("C:\\Program Files\\Tolvex", nullptr);
    CreateDirectoryA(InstallPath().c_str(), nullptr);
}

void WriteInstallFile(const char* file, const std::string& bytes) { WriteFileBytes(InstallPath(file), bytes); }

std::string ReadInstallFile(const char* file) { return ReadFileBytes(InstallPath(file)); }

// Maps the name of each plain file to its bytes. Subfolders are left out and not entered, and a
// folder that does not exist gives an empty map, just as an empty one does.
std::map<std::string, std::string> InstallDirContent() {
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(InstallPath("*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files[entry.cFileName] = ReadInstallFile(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return files;
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. It
// also runs after each sleep, so a call can outlast the timeout by one poll plus the time `done`
// itself takes. Callers use `done` to store what they found, so it may have side effects.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD pollMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(pollMs);
    }
}

namespace {

std::string ToolPath() {
    const std::string path = EnvironmentValue("SORELUNE_EXE");
    return path.empty() ? "sorelune.exe" : path;
}

// Carries the search into the EnumWindows callback and its result back out; `found` stays null
// when no window matches.
struct FindData {
    DWORD pid;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindVisibleWindowOf(HWND hwnd, LPARAM param) {
    auto* data = reinterpret_cast<FindData*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    if (pid == data->pid && IsWindowVisible(hwnd) && lstrcmpW(className, data->className) == 0) {
        data->found = hwnd;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

// EnumWindows also returns FALSE when the callback stops it early, so success is read from `found`
// and not from its return value.
HWND FindWindowOf(DWORD pid, const wchar_t* className) {
    FindData data = {pid, className, nullptr};
    EnumWindows(FindVisibleWindowOf, reinterpret_cast<LPARAM>(&data));
    return data.found;
}

}  // namespace

Tool::Tool(const std::string& workingDir, const std::string& exePath) {
    ExitUnlessMayTouch();  // the tool writes the install folder and ends the main program
    const std::string path = exePath.empty() ? ToolPath() : exePath;
    // The quotes keep a path with spaces together as the program's first argument.
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // The path is given as the application name, so PATH is not searched, and a relative path is
    // resolved against this process's current folder. `workingDir` only sets where the new process
    // starts.
    if (CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, workingDir.c_str(),
                       &startup, &info)) {
        // The process handle is what the waits and the destructor work on. The ids serve the
        // window search (pid_) and the focus query (tid_).
        process_.reset(info.hProcess);
        thread_.reset(info.hThread);
        pid_ = info.dwProcessId;
        tid_ = info.dwThreadId;
    }
}

Tool::~Tool() {
    // A wait of 0 ms only asks whether the process still runs: WAIT_TIMEOUT means it does. One
    // that has already exited keeps its own exit code.
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 99);
        // TerminateProcess returns before the process is gone. Without this wait, the next test
        // could meet its windows or files still in use.
        WaitForSingleObject(process_.get(), 5000);
    }
}

// Each poll stores its result in window_, which Activate relies on, so this has to succeed before
// Activate is called. After a timeout window_ is null.
HWND Tool::WaitForWindow(DWORD timeoutMs) {
    WaitUntil([&] { return (window_ = FindWindowOf(pid_, kWindowClass)) != nullptr; }, timeoutMs);
    return window_;
}

// #32770 is the system's class for dialogs in general, so any visible top-level dialog of the
// process that has this class matches, not just a message box.
HWND Tool::WaitForMessageBox(DWORD timeoutMs) const {
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindWindowOf(pid_, L"#32770")) != nullptr; }, timeoutMs);
    return box;
}

// False means either that the process still runs after the timeout or that its code could not be
// read; `exitCode` is to be used only after true.
bool Tool::WaitForExit(DWORD* exitCode, DWORD timeoutMs) const {
    if (WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process_.get(), exitCode) != FALSE;
}

HWND StartTool(std::unique_ptr<Tool>& tool) {
    // The new Tool is built before the assignment destroys the one `tool` held, so two processes
    // overlap for a moment unless the caller resets `tool` first.
    tool = std::make_unique<Tool>();
    // EXPECT records a failure but lets the test go on, so the caller can get a null window back.
    EXPECT_TRUE(tool->started());
    HWND window = tool->WaitForWindow();
    EXPECT_NE(window, nullptr);
    return window;
}

// GetFocus would only tell of the calling thread's own input queue; asking by thread id reaches
// the other process.
HWND Tool::Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(tid_, &info) ? info.hwndFocus : nullptr;
}

bool Tool::Activate() const {
    return WaitUntil(
        [&] {
            // Windows may refuse a request for the foreground or carry it out later, so each poll
            // reads the real state and asks again until it holds.
            if (GetForegroundWindow() == window_) return true;
            SetForegroundWindow(window_);
            return false;
        },
        5000);
}

namespace {

// The largest reply buffer handed to one cross-process WM_GETTEXT: well
// below the 1 MiB at which Wine 10 fails the receiver's GetMessage.
constexpr std::size_t kLongestDirectRead = 256 * 1024;

std::string DirectTextOf(HWND window, std::size_t length) {
    // The ANSI length may be reported larger than the text; never smaller.
    std::vector<char> buffer(length * 2 + 2);
    // Stays 0 when the window does not answer in time, which gives an empty string.
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                        5000, &copied);
    return std::string(buffer.data(), copied);
}

std::wstring DirectWideTextOf(HWND window, std::size_t length) {
    // For the wide message, both the length and the size passed count characters, not bytes; the
    // one extra is for the closing NUL.
    std::vector<wchar_t> buffer(length + 1);
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                        5000, &copied);
    return std::wstring(buffer.data(), copied);
}

// The ANSI text on the clipboard, which is then emptied; false if there is none.
bool TakeClipboardText(std::string* text) {
    // Only one window can have the clipboard open at a time, so opening is retried while another
    // program holds it.
    if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5000)) return false;
    bool got = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            // Bounded by the block, should its closing NUL be missing.
            const SIZE_T size = GlobalSize(data);
            std::size_t length = 0;
            while (length < size && bytes[length] != '\0') ++length;
            // The block belongs to the clipboard, so its text is copied out before the unlock and
            // the handle is not freed here.
            text->assign(bytes, length);
            GlobalUnlock(data);
            got = true;
        }
    }
    // Reached without any text as well, so a false result leaves the clipboard empty too, unless
    // it could not be opened at all.
    EmptyClipboard();
    CloseClipboard();
    return got;
}

// An edit box's text by select all and WM_COPY, with its selection put back.
std::string CopiedTextOf(HWND edit) {
    DWORD start = 0, end = 0;
    if (!SendMessageTimeoutA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end),
                             SMTO_ABORTIFHUNG, 5000, nullptr)) {
        return "<hung>";
    }
    // The number changes whenever the clipboard's content does. If it is the same after WM_COPY,
    // nothing was copied, and older content is not mistaken for the edit's text.
    const DWORD sequence = GetClipboardSequenceNumber();
    SendMessageTimeoutA(edit, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, 5000, nullptr);
    // Nonzero only says that the edit handled the message in time, not that it copied anything;
    // the sequence number settles that.
    const bool copied = SendMessageTimeoutA(edit, WM_COPY, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr) != 0;
    SendMessageTimeoutA(edit, EM_SETSEL, start, end, SMTO_ABORTIFHUNG, 5000, nullptr);
    std::string text;
    // The tests run from left to right, so the clipboard is opened and emptied only once a copy is
    // known to have reached it.
    if (!copied || GetClipboardSequenceNumber() == sequence || !TakeClipboardText(&text)) return "<not copied>";
    return text;
}

}  // namespace

// 0 stands both for an empty text and for a window that did not answer; TextOf tells the two
// apart.
std::size_t TextLengthOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return 0;
    return length;
}

// Failures come back as markers in angle brackets, so a comparison with the expected text fails
// and shows why. The direct read serves lengths up to 131071 (131071 * 2 + 2 = 262144 bytes,
// exactly the limit); beyond that only an edit box can be read, through the clipboard.
std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return "<hung>";
    if (length * 2 + 2 <= kLongestDirectRead) return DirectTextOf(window, length);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (lstrcmpiA(className, "Edit") != 0) return "<too long to read>";
    return CopiedTextOf(window);
}

std::wstring WideTextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"<hung>";
    // Two bytes for each character and the NUL: 131071 characters still fit the limit, 131072 do
    // not. There is no way through the clipboard here, not even for an edit box.
    if ((length + 1) * sizeof(wchar_t) > kLongestDirectRead) return L"<too long to read>";
    return DirectWideTextOf(window, length);
}

// The third, indeterminate state counts as not checked, and so does a box that does not answer,
// since `state` then stays 0.
bool IsCheckedBox(HWND checkBox) {
    DWORD_PTR state = 0;
    SendMessageTimeoutA(checkBox, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
    return state == BST_CHECKED;
}

Box BoxOf(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    HWND parent = GetAncestor(window, GA_PARENT);
    // A child's box is turned into its parent's client coordinates; a top-level window, whose
    // parent is the desktop, keeps screen coordinates. The RECT is passed as two points. With the
    // parent's client area at (100, 200), a child at 110, 230 to 190, 255 on the screen gives left
    // 10, top 30, width 80, height 25.
    if (parent && parent != GetDesktopWindow()) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

namespace {

// The pixels of an area of the screen, or of a bitmap drawn on a memory DC,
// as 0x00RRGGBB, row by row.
std::vector<DWORD> PixelsOf(HDC source, const RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC memory = CreateCompatibleDC(source);
    // Made to match `source`, not `memory`: a new memory DC holds a monochrome bitmap, and one
    // made to match it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, r.left, r.top, SRCCOPY);
    // GetDIBits needs a bitmap that is not selected into a DC, so it is taken out first.
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for the rows from the top down, so pixels[0] is the top left corner,
    // which NearestStandardIcon takes as the background.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    // The fourth byte holds no colour and may be anything; cleared, it cannot make equal colours
    // compare as different.
    for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

// Reads what the screen shows, including any window lying over the area, so the window of interest
// has to be in front and painted.
std::vector<DWORD> ScreenPixels(const RECT& r) {
    HDC screen = GetDC(nullptr);
    std::vector<DWORD> pixels = PixelsOf(screen, r);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// True when this area of the screen is not all one colour.
bool DrawsSomething(const RECT& r) {
    // Also keeps pixels[0] below from being read from an empty vector.
    if (r.right <= r.left || r.bottom <= r.top) return false;
    const std::vector<DWORD> pixels = ScreenPixels(r);
    for (DWORD pixel : pixels) {
        if (pixel != pixels[0]) return true;
    }
    return false;
}

// How far apart two pictures of the same size are, colour by colour.
unsigned long long Distance(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    // Adds up the differences of red, green and blue for each pixel: 0x102030 against 0x112230
    // gives 1 + 2 + 0 = 3. Pixels beyond the shorter picture are not counted.
    unsigned long long sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int x = static_cast<int>((a[i] >> shift) & 0xFF);
            const int y = static_cast<int>((b[i] >> shift) & 0xFF);
            sum += static_cast<unsigned long long>(x > y ? x - y : y - x);
        }
    }
    return sum;
}

// The standard icon that, drawn here on the box's own background, looks
// most like what the box shows in `r`: which of them the box was given.
int NearestStandardIcon(const RECT& r) {
    const std::vector<DWORD> shown = ScreenPixels(r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // An icon's corner is transparent: the box's background shows there.
    const DWORD background = shown.empty() ? 0 : shown[0];
    const RECT whole = {0, 0, width, height};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    int nearest = 0;
    // The largest value there is, so the first icon is taken in any case and the result is one of
    // the four, even where the picture resembles none of them. On a tie the earlier icon stays.
    unsigned long long nearestDistance = ~0ull;
    for (int icon : {IconNumber(IDI_WARNING), IconNumber(IDI_ERROR), IconNumber(IDI_INFORMATION),
                     IconNumber(IDI_QUESTION)}) {
        // The pixels hold red in the high byte while a COLORREF holds it in the low one, so the
        // colours are taken apart and put together by RGB. The fill also wipes out the icon drawn
        // in the round before.
        HBRUSH brush = CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
        FillRect(memory, &whole, brush);
        DeleteObject(brush);
        // Icons loaded with a null instance are shared by the system and are not destroyed here.
        // Each is stretched to the size of `r`, so that the pictures compare pixel by pixel.
        DrawIconEx(memory, 0, 0, LoadIconW(nullptr, MAKEINTRESOURCEW(icon)), width, height, 0, nullptr, DI_NORMAL);
        const unsigned long long distance = Distance(PixelsOf(memory, whole), shown);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = icon;
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return nearest;
}

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM param) {
    auto* view = reinterpret_cast<MessageBoxView*>(param);
    if (!IsWindowVisible(child)) return TRUE;
    char className[32] = {};
    GetClassNameA(child, className, sizeof(className));
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (lstrcmpiA(className, "Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) GetWindowRect(child, &view->iconRect);
        // The message text is the static with id 0xFFFF in every message box.
        if (GetDlgCtrlID(child) == 0xFFFF) {
            view->text = TextOf(child);
            view->wideText = WideTextOf(child);
            GetWindowRect(child, &view->textRect);
        }
    } else if (lstrcmpiA(className, "Button") == 0) {
        // Counts visible children of the Button class, whatever their style.
        ++view->buttons;
    }
    return TRUE;
}

}  // namespace

MessageBoxView ReadMessageBox(HWND box) {
    // On top and painted, so that what it draws can be read off the screen.
    SetForegroundWindow(box);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    MessageBoxView view;
    view.caption = TextOf(box);
    view.wideCaption = WideTextOf(box);
    view.owner = GetWindow(box, GW_OWNER);
    // Fills in the text, the button count and both rectangles, so it has to run before the icon is
    // judged from them.
    EnumChildWindows(box, ReadBoxChild, reinterpret_cast<LPARAM>(&view));
    // A box without an icon may still hold an empty icon control, with the
    // text drawn over its place: an icon is drawn where no text is.
    RECT overlap = {};
    // An icon at 20, 20 to 52, 52 with text starting at x = 64 passes the overlap test; with text
    // starting at x = 20 on the same rows it does not. The screen is read last, and only for a
    // place that is not empty.
    view.hasIcon = !IsRectEmpty(&view.iconRect) && !IntersectRect(&overlap, &view.iconRect, &view.textRect) &&
                   DrawsSomething(view.iconRect);
    if (view.hasIcon) view.standardIcon = NearestStandardIcon(view.iconRect);
    return view;
}

void DismissMessageBox(HWND box) {
    HWND ok = GetDlgItem(box, IDOK);
    RECT r = {};
    GetWindowRect(ok, &r);
    const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // A click on a box that has just come up is lost most often, even with
    // the box in front and its button under the point: click once it is so.
    // The box takes each click, so a repeat cannot reach the window below.
    GiveUntilTaken(
        box, "click on the box's OK",
        [&] {
            // The result is ignored: after 3 seconds the click is given anyway, and GiveUntilTaken
            // judges by whether the box is gone. A box that has closed meanwhile ends the wait at
            // once.
            WaitUntil(
                [&] {
                    if (!IsWindow(box) || (GetForegroundWindow() == box && WindowFromPoint(centre) == ok)) return true;
                    SetForegroundWindow(box);
                    return false;
                },
                3000);
            // Once the box is gone its button has no rectangle, and ClickCentre would click the
            // top left corner of the screen instead.
            if (IsWindow(box)) ClickCentre(ok);
        },
        [&] { return !IsWindow(box); });
}

namespace {

INPUT KeyInput(WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

}  // namespace

// The modifiers go down first and come up last, in reverse order; with both, that makes six
// events. All go in one SendInput call, so no other input gets in between and no key is left held
// down.
void PressKey(WORD vk, bool shift, bool alt) {
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    if (alt) inputs.push_back(KeyInput(VK_MENU, false));
    inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    if (alt) inputs.push_back(KeyInput(VK_MENU, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TypeText(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        for (bool up : {false, true}) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            // The character itself travels in the scan code field, so the keyboard layout does not
            // matter. A character outside the basic plane is two wchar_t and so makes four events.
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void ClickCentre(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        // Absolute positions run from 0 to 65535 across the primary screen. On a screen 1024 wide,
        // x = 512 becomes 512 * 65535 / 1023 = 32799, and the last pixel, 1023, becomes 65535. The
        // product fits an int up to x = 32768.
        input.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    // The first event only moves the pointer; the press and the release carry the same position,
    // so both land on the centre. The click goes to whatever window is on top there.
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, sizeof(INPUT));
}

namespace {

// Totals for the whole process: the first counts calls of GiveUntilTaken, the second only repeats.
// A call taken on its third try adds 1 and 2.
int pressesGiven = 0;
int pressesGivenAgain = 0;

}  // namespace

// Repeats an input that may get lost, but not before the window's thread had time to handle the
// one before, since a late press followed by a repeat would act twice. Without an answer, one try
// can take 3 + 60 + 1 seconds besides the input's own time. `taken` is polled many times, so it
// must bear being called again.
bool GiveUntilTaken(HWND window, const std::string& what, const std::function<void()>& input,
                    const std::function<bool()>& taken) {
    constexpr int kTries = 3;
    ++pressesGiven;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) {
            // One line per repeat, so that a run's log shows how often Wine lost a press.
            ++pressesGivenAgain;
            // Null when no test is running, for example during setup outside a test; dashes are
            // printed then.
            const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf(stderr, "e2e: given again, try %d of %d: %s (%s.%s)\n", attempt + 1, kTries, what.c_str(),
                         test ? test->test_suite_name() : "-", test ? test->name() : "-");
            std::fflush(stderr);
        }
        input();
        if (WaitUntil(taken, 3000)) return true;
        // A thread that answers has taken the input queued before, or lost it.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
        if (WaitUntil(taken, 1000)) return true;
    }
    return false;
}

bool ClickUntil(HWND control, const std::function<bool()>& taken) {
    RECT r = {};
    GetWindowRect(control, &r);
    const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return GiveUntilTaken(
        GetAncestor(control, GA_ROOT), "click on control " + std::to_string(GetDlgCtrlID(control)),
        [&] {
            // Waits until nothing covers the control's centre. A disabled control is not found by
            // WindowFromPoint either, so this also gives it time to be enabled. After 3 seconds
            // the click is given regardless.
            WaitUntil([&] { return WindowFromPoint(centre) == control; }, 3000);
            ClickCentre(control);
        },
        taken);
}

// Reads the running totals, so it belongs after the last test; a run without such presses prints
// nothing.
void ReportPressesGivenAgain() {
    if (pressesGiven > 0) {
        std::fprintf(stderr, "e2e: presses given until taken: %d, given again: %d\n", pressesGiven, pressesGivenAgain);
    }
}

}  // namespace sorelune::e2e
