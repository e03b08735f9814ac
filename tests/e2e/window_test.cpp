// The settings window of the real exe, driven from outside: what it shows,
// where, how the keyboard moves through it, and how it closes.
#include <gtest/gtest.h>
#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"
#include "tests/e2e/expected_window.h"
#include "tests/support/code_pages.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u) << "Wine must run with LANG=zh_CN.UTF-8";
        ResetInstallDir();
    }

    // Starts the tool and waits for its window.
    HWND Start() { return StartTool(tool_); }

    std::string Text(int id) const { return TextOf(tool_->Control(id)); }
    bool Checked(int id) const { return IsCheckedBox(tool_->Control(id)); }

    void ExpectClosedWithCodeZero() const {
        DWORD code = 1234;
        ASSERT_TRUE(tool_->WaitForExit(&code)) << "the tool did not close";
        EXPECT_EQ(code, 0u);
    }

    std::unique_ptr<Tool> tool_;
};

const int kEditIds[] = {IDC_EDIT_COPY_PATH, IDC_EDIT_DEV_COUNT, IDC_EDIT_RESERVE_SPACE, IDC_EDIT_COPY_PARALLS};
const int kCheckIds[] = {IDC_CHECK_AUTO_OVERLAY, IDC_CHECK_HUNT_PORT, IDC_CHECK_DEV_LOG};

TEST_F(WindowTest, WithoutIniFilesShowsEmptyBoxesAndWritesNothing) {
    Start();
    for (int id : kEditIds) EXPECT_EQ(Text(id), "") << id;
    for (int id : kCheckIds) EXPECT_FALSE(Checked(id)) << id;
    EXPECT_EQ(tool_->WaitForMessageBox(300), nullptr);
    SendMessageA(tool_->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ExpectClosedWithCodeZero();
    EXPECT_TRUE(InstallDirContent().empty());
}

struct StoredCase {
    const char* name;
    const char* settingsIni;
    const char* corvantaIni;
    const char* copyPath;
    const char* devCount;
    const char* reserveSpace;
    const char* copyParalls;
    bool autoOverlay, huntPort, devLog;
};

const StoredCase kStoredCases[] = {
    {"all set, flags on",
     "[settings]\r\nCopyPath=D:\\\xB2\xC9\xBC\xAF\r\nReserveSpace=50\r\nCopyParalls=4\r\nDevLogFlag=1\r\n",
     "[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\nHuntPortFlag=1\r\n",
     "D:\\\xB2\xC9\xBC\xAF", "8", "50", "4", true, true, true},
    {"flags 0, yes and empty are off",
     "[settings]\r\nCopyPath=x\r\nDevLogFlag=\r\n", "[settings]\r\nAutoOverlay=0\r\nHuntPortFlag=yes\r\n",
     "x", "", "", "", false, false, false},
    {"flags 01 and true are off", "[settings]\r\nDevLogFlag=01\r\n", "[settings]\r\nAutoOverlay=true\r\n", "", "", "",
     "", false, false, false},
    {"each key only from its own file",
     "[settings]\r\nAutoOverlay=1\r\nHuntPortFlag=1\r\nDevCount=7\r\n",
     "[settings]\r\nCopyPath=wrong\r\nReserveSpace=9\r\nCopyParalls=9\r\nDevLogFlag=1\r\n", "", "", "", "", false,
     false, false},
    {"other sections are not read", "[other]\r\nCopyPath=no\r\n[settings]\r\nReserveSpace=abc\r\n",
     "[settings]\r\nHuntPortFlag=1\r\n[x]\r\nAutoOverlay=1\r\n", "", "", "abc", "", false, true, false},
};

TEST_F(WindowTest, ShowsTheStoredValues) {
    for (const StoredCase& c : kStoredCases) {
        SCOPED_TRACE(c.name);
        ResetInstallDir();
        WriteInstallFile("settings.ini", c.settingsIni);
        WriteInstallFile("corvanta.ini", c.corvantaIni);
        Start();
        EXPECT_EQ(Text(IDC_EDIT_COPY_PATH), c.copyPath);
        EXPECT_EQ(Text(IDC_EDIT_DEV_COUNT), c.devCount);
        EXPECT_EQ(Text(IDC_EDIT_RESERVE_SPACE), c.reserveSpace);
        EXPECT_EQ(Text(IDC_EDIT_COPY_PARALLS), c.copyParalls);
        EXPECT_EQ(Checked(IDC_CHECK_AUTO_OVERLAY), c.autoOverlay);
        EXPECT_EQ(Checked(IDC_CHECK_HUNT_PORT), c.huntPort);
        EXPECT_EQ(Checked(IDC_CHECK_DEV_LOG), c.devLog);
        tool_.reset();
    }
}

TEST_F(WindowTest, ShowsALongValueWhole) {
    std::string value;
    for (int i = 0; i < 20000; ++i) value += static_cast<char>('a' + i % 26);
    WriteInstallFile("settings.ini", "[settings]\r\nCopyPath=" + value + "\r\n");
    Start();
    EXPECT_EQ(Text(IDC_EDIT_COPY_PATH), value);
}

TEST_F(WindowTest, FrameIsCentredFixedAndCarriesItsCaption) {
    HWND window = Start();
    EXPECT_EQ(TextOf(window), "Sorelune");
    const Box frame = BoxOf(window);
    EXPECT_EQ(frame, (Box{373, 224, 278, 319}));
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The background between the controls is the button face.
    ASSERT_TRUE(tool_->Activate());
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    POINT spot = {6, 6};
    ClientToScreen(window, &spot);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, spot.x, spot.y);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(colour, GetSysColor(COLOR_BTNFACE));
}

// Under Wine a window's icons cannot be asked for from another process, so
// the resources behind them are checked in the executable itself.
TEST(Executable, CarriesIconManifestAndVersion) {
    HMODULE exe = LoadLibraryExA(EnvironmentValue("SORELUNE_EXE").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    EXPECT_NE(FindResourceA(exe, MAKEINTRESOURCEA(1), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(exe, MAKEINTRESOURCEA(1), RT_VERSION), nullptr);
    HRSRC manifest = FindResourceA(exe, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(exe, manifest))),
                           SizeofResource(exe, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
    // No execution level and no code page of its own: the values stay in the system's.
    EXPECT_EQ(text.find("trustInfo"), std::string::npos);
    EXPECT_EQ(text.find("activeCodePage"), std::string::npos);
    // DPI-aware: per monitor where the platform knows it.
    EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    FreeLibrary(exe);
}

// The icon at each size that 100 to 200 % ask for (small and big), drawn
// from an image of its own, not stretched from another.
TEST(Executable, CarriesTheIconForEveryScaling) {
    HMODULE exe = LoadLibraryExA(EnvironmentValue("SORELUNE_EXE").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    HRSRC group = FindResourceA(exe, MAKEINTRESOURCEA(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<PBYTE>(LockResource(LoadResource(exe, group)));
    ASSERT_NE(directory, nullptr);
    for (int size : {16, 20, 24, 32, 40, 48, 64}) {
        SCOPED_TRACE(size);
        const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        HRSRC image = FindResourceA(exe, MAKEINTRESOURCEA(id), RT_ICON);
        ASSERT_NE(image, nullptr);
        HICON icon = CreateIconFromResourceEx(static_cast<PBYTE>(LockResource(LoadResource(exe, image))),
                                              SizeofResource(exe, image), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap = {};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    FreeLibrary(exe);
}

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThem) {
    HWND window = Start();
    int children = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, static_cast<int>(std::size(kExpectedControls)));
    RECT client = {};
    ASSERT_TRUE(GetClientRect(window, &client));
    for (const ExpectedControl& c : kExpectedControls) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(window, c.id);
        ASSERT_NE(control, nullptr);
        char className[32] = {};
        GetClassNameA(control, className, sizeof(className));
        EXPECT_STRCASEEQ(className, c.className);
        // Read as an ANSI program on code page 936 reads it.
        EXPECT_EQ(TextOf(control), Gbk(c.text));
        const Box box = BoxOf(control);
        EXPECT_EQ(box, c.box);
        // Wholly inside the client area, where the operator sees it.
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.left + box.width <= client.right &&
                    box.top + box.height <= client.bottom)
            << box.left << "," << box.top << " " << box.width << "x" << box.height << " in " << client.right << "x"
            << client.bottom;
        EXPECT_TRUE(IsWindowVisible(control));
        EXPECT_TRUE(IsWindowEnabled(control));
    }
}

TEST_F(WindowTest, ControlsHaveTheirKindsStyles) {
    HWND window = Start();
    for (int id : kEditIds) {
        const LONG style = GetWindowLongA(GetDlgItem(window, id), GWL_STYLE);
        EXPECT_TRUE(style & ES_AUTOHSCROLL) << id;
        EXPECT_FALSE(style & (ES_MULTILINE | ES_NUMBER | ES_NOHIDESEL | ES_READONLY)) << id;
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(window, id), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << id;
    }
    for (int id : kCheckIds) {
        EXPECT_EQ(GetWindowLongA(GetDlgItem(window, id), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX) << id;
    }
    // An ordinary push button, not a default one: Enter must not press it.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(window, IDC_BUTTON_CONFIRM), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    for (const ExpectedControl& c : kExpectedControls) {
        const bool label = lstrcmpA(c.className, "Static") == 0;
        EXPECT_EQ((GetWindowLongA(GetDlgItem(window, c.id), GWL_STYLE) & WS_TABSTOP) != 0, !label) << c.id;
    }
}

TEST_F(WindowTest, TabAndShiftTabWalkTheEightControlsAndWrap) {
    Start();
    ASSERT_TRUE(tool_->Activate());
    const int order[] = {IDC_EDIT_COPY_PATH,     IDC_EDIT_DEV_COUNT,   IDC_EDIT_RESERVE_SPACE,
                         IDC_EDIT_COPY_PARALLS,  IDC_CHECK_AUTO_OVERLAY, IDC_CHECK_HUNT_PORT,
                         IDC_CHECK_DEV_LOG,      IDC_BUTTON_CONFIRM};
    const auto focusIs = [&](int id) { return WaitUntil([&] { return tool_->Focus() == tool_->Control(id); }, 3000); };
    EXPECT_TRUE(focusIs(order[0])) << "initial focus";
    for (int step = 1; step <= 8; ++step) {
        PressKey(VK_TAB);
        EXPECT_TRUE(focusIs(order[step % 8])) << "Tab step " << step;
    }
    for (int step = 1; step <= 8; ++step) {
        PressKey(VK_TAB, /*shift=*/true);
        EXPECT_TRUE(focusIs(order[(8 - step) % 8])) << "Shift+Tab step " << step;
    }
}

TEST_F(WindowTest, FocusComesBackWhenTheWindowIsActivatedAgain) {
    Start();
    ASSERT_TRUE(tool_->Activate());
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return tool_->Focus() == tool_->Control(IDC_EDIT_RESERVE_SPACE); }, 3000));

    // Another top-level window takes the activation, then the tool gets it back.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    EXPECT_TRUE(WaitUntil([&] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        return GetForegroundWindow() == other;
    }, 3000));
    DestroyWindow(other);
    ASSERT_TRUE(tool_->Activate());
    EXPECT_TRUE(WaitUntil([&] { return tool_->Focus() == tool_->Control(IDC_EDIT_RESERVE_SPACE); }, 3000));
}

TEST_F(WindowTest, NumericBoxesTakeAnyText) {
    Start();
    ASSERT_TRUE(tool_->Activate());
    PressKey(VK_TAB);  // 采集口
    TypeText(L"a1\u91c7");
    EXPECT_TRUE(WaitUntil([&] { return Text(IDC_EDIT_DEV_COUNT) == "a1\xB2\xC9"; }, 3000)) << Text(IDC_EDIT_DEV_COUNT);
}

TEST_F(WindowTest, EnterDoesNothingEvenOnTheButton) {
    WriteInstallFile("settings.ini", "[settings]\r\nCopyPath=keep\r\n");
    const auto before = InstallDirContent();
    Start();
    ASSERT_TRUE(tool_->Activate());
    PressKey(VK_RETURN);
    PressKey(VK_TAB, /*shift=*/true);  // from the first box back round to the button
    ASSERT_TRUE(WaitUntil([&] { return tool_->Focus() == tool_->Control(IDC_BUTTON_CONFIRM); }, 3000));
    PressKey(VK_RETURN);
    Sleep(500);
    EXPECT_EQ(WaitForSingleObject(tool_->process(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "Enter closed the tool";
    EXPECT_EQ(tool_->WaitForMessageBox(0), nullptr);
    EXPECT_TRUE(IsWindowVisible(tool_->window()));
    EXPECT_EQ(InstallDirContent(), before);
}

struct CloseCase {
    const char* name;
    void (*close)(HWND window);
};

const CloseCase kCloseCases[] = {
    {"Escape", [](HWND) { PressKey(VK_ESCAPE); }},
    {"Alt+F4", [](HWND) { PressKey(VK_F4, false, /*alt=*/true); }},
    {"close box or system menu", [](HWND w) { PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

TEST_F(WindowTest, ClosingWritesNothingAndExitsWithZero) {
    for (const CloseCase& c : kCloseCases) {
        SCOPED_TRACE(c.name);
        ResetInstallDir();
        WriteInstallFile("settings.ini", "[settings]\r\nCopyPath=a\r\nDevLogFlag=yes\r\n");
        WriteInstallFile("corvanta.ini", "[settings]\r\nAutoOverlay=1\r\n");
        const auto before = InstallDirContent();
        HWND window = Start();
        ASSERT_TRUE(tool_->Activate());
        c.close(window);
        ExpectClosedWithCodeZero();
        EXPECT_EQ(InstallDirContent(), before);
        tool_.reset();
    }
}

// What a screen reader reads of a control, through oleacc, as another process.
struct Spoken {
    bool read = false;
    std::wstring name;
    long role = 0;
    long state = 0;
    std::wstring defaultAction;
    RECT location = {};
};

std::wstring Taken(BSTR text) {
    std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return taken;
}

Spoken SpokenOf(IAccessible* object) {
    Spoken spoken;
    if (!object) return spoken;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    spoken.read = SUCCEEDED(object->get_accName(self, &text));
    spoken.name = Taken(text);
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(object->get_accRole(self, &value)) && value.vt == VT_I4) spoken.role = value.lVal;
    VariantClear(&value);
    if (SUCCEEDED(object->get_accState(self, &value)) && value.vt == VT_I4) spoken.state = value.lVal;
    VariantClear(&value);
    text = nullptr;
    if (SUCCEEDED(object->get_accDefaultAction(self, &text))) spoken.defaultAction = Taken(text);
    long left = 0, top = 0, width = 0, height = 0;
    if (SUCCEEDED(object->accLocation(&left, &top, &width, &height, self))) {
        spoken.location = {left, top, left + width, top + height};
    }
    object->Release();
    return spoken;
}

// The control's own answer, as a screen reader gets it.
Spoken SpokenFromWindow(HWND control) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&object)))) {
        return Spoken();
    }
    return SpokenOf(object);
}

// What the platform's standard object says of the same control.
Spoken SpokenByTheStandard(HWND control) {
    IAccessible* object = nullptr;
    if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object)))) {
        return Spoken();
    }
    return SpokenOf(object);
}

class ComOnThisThread {
public:
    ComOnThisThread() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComOnThisThread() {
        if (started_) CoUninitialize();
    }
    ComOnThisThread(const ComOnThisThread&) = delete;
    ComOnThisThread& operator=(const ComOnThisThread&) = delete;
    bool started() const { return started_; }

private:
    bool started_;
};

TEST_F(WindowTest, AScreenReaderNamesEachCheckBoxAfterItsRowAndTheOtherControlsAsBefore) {
    WriteInstallFile("corvanta.ini", "[settings]\r\nAutoOverlay=1\r\nHuntPortFlag=0\r\n");
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    const ComOnThisThread com;
    ASSERT_TRUE(com.started());
    std::vector<std::wstring> checkBoxNames;
    for (std::size_t i = 0; i < sizeof(kExpectedControls) / sizeof(kExpectedControls[0]); ++i) {
        const ExpectedControl& c = kExpectedControls[i];
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(window, c.id);
        const Spoken spoken = SpokenFromWindow(control);
        const Spoken standard = SpokenByTheStandard(control);
        ASSERT_TRUE(spoken.read);
        ASSERT_TRUE(standard.read);
        // Everything but a check box's name is the standard object's.
        EXPECT_EQ(spoken.role, standard.role);
        EXPECT_EQ(spoken.state, standard.state);
        EXPECT_EQ(spoken.defaultAction, standard.defaultAction);
        EXPECT_TRUE(EqualRect(&spoken.location, &standard.location));
        const bool checkBox = std::find(std::begin(kCheckIds), std::end(kCheckIds), c.id) != std::end(kCheckIds);
        if (checkBox) {
            // Named after the label before it on its row; its caption on the screen stays as it was.
            EXPECT_EQ(spoken.name, std::wstring(kExpectedControls[i - 1].text) + c.text);
            EXPECT_EQ(WideTextOf(control), c.text);
            // Where the standard object knows check boxes (Wine's takes every
            // control for a plain client area), it tells whether one is ticked.
            if (spoken.role == ROLE_SYSTEM_CHECKBUTTON) {
                EXPECT_EQ((spoken.state & STATE_SYSTEM_CHECKED) != 0, Checked(c.id));
            }
            checkBoxNames.push_back(spoken.name);
        } else {
            EXPECT_EQ(spoken.name, standard.name);
            // An edit box is named after the label before it.
            if (lstrcmpA(c.className, "Edit") == 0) {
                EXPECT_EQ(spoken.name, kExpectedControls[i - 1].text);
            }
        }
        if (c.id == IDC_BUTTON_CONFIRM) {
            EXPECT_EQ(spoken.name, L"确定");
        }
    }
    ASSERT_EQ(checkBoxNames.size(), 3u);
    EXPECT_NE(checkBoxNames[0], checkBoxNames[1]);
    EXPECT_NE(checkBoxNames[1], checkBoxNames[2]);
    EXPECT_NE(checkBoxNames[0], checkBoxNames[2]);
    EXPECT_TRUE(Checked(IDC_CHECK_AUTO_OVERLAY));  // a ticked box's state was among those compared
}

}  // namespace
}  // namespace sorelune::e2e
