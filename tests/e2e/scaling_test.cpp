// The window at 120, 144 and 192 DPI, measured from outside in physical
// pixels: whole, its texts fitting their controls, its font the DPI's, on
// the screen and centred; and a message box of the tool's at such a DPI.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/display_dpi.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/expected_window.h"
#include "tests/e2e/this_machine.h"
#include "tests/support/code_pages.h"
#include "tests/support/files.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

using GetWindowContextFn = HANDLE(WINAPI*)(HWND);
using AwarenessFn = int(WINAPI*)(HANDLE);
using MetricForDpiFn = int(WINAPI*)(int, UINT);

template <typename Fn>
Fn User32(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// A system metric at `dpi`, as a process at that DPI gets it.
int MetricAt(int index, int dpi) {
    if (const auto forDpi = User32<MetricForDpiFn>("GetSystemMetricsForDpi")) return forDpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), dpi, 96);
}

// The default GUI font at `dpi`, made here as the platform makes it for a
// process whose system DPI that is: this process runs at 96.
class FontAt {
public:
    explicit FontAt(int dpi) {
        LOGFONTW font = {};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
        font.lfHeight = MulDiv(font.lfHeight, dpi, 96);
        font_ = CreateFontIndirectW(&font);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, font_);
    }
    ~FontAt() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(font_);
    }
    FontAt(const FontAt&) = delete;
    FontAt& operator=(const FontAt&) = delete;

    SIZE Extent(const std::wstring& text) const {
        SIZE size = {};
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    int Height() const {
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc_, &metrics);
        return metrics.tmHeight;
    }

private:
    HFONT font_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

RECT ClientOf(HWND window) {
    RECT r = {};
    GetClientRect(window, &r);
    return r;
}

bool Inside(const Box& b, const RECT& area) {
    return b.left >= area.left && b.top >= area.top && b.left + b.width <= area.right &&
           b.top + b.height <= area.bottom;
}

bool Overlap(const Box& a, const Box& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

bool EndsInFullWidthColon(const std::wstring& text) { return !text.empty() && text.back() == L'\uFF1A'; }

class ScalingTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(MakeThisProcessDpiAware()); }

    void SetUp() override {
        if (!RunsOnWine()) GTEST_SKIP() << "Windows takes a new LogPixels only at the next sign-in";
        ASSERT_EQ(GetACP(), 936u) << "Wine must run with LANG=zh_CN.UTF-8";
        ResetInstallDir();
        dpi_ = std::make_unique<DisplayDpi>(GetParam());
        ASSERT_TRUE(dpi_->set());
    }
    // The DPI goes back before the next test's programs start.
    void TearDown() override {
        tool_.reset();
        dpi_.reset();
    }

    HWND Start() { return StartTool(tool_); }

    int dpi() const { return GetParam(); }

    std::unique_ptr<DisplayDpi> dpi_;
    std::unique_ptr<Tool> tool_;
};

TEST_P(ScalingTest, TheWindowIsDpiAwareScaledAndCentredOnTheScreen) {
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    const auto context = User32<GetWindowContextFn>("GetWindowDpiAwarenessContext");
    const auto awareness = User32<AwarenessFn>("GetAwarenessFromDpiAwarenessContext");
    if (context && awareness) {
        EXPECT_NE(awareness(context(window)), 0) << "DPI-unaware: the platform would stretch it";
    }
    // The outer size of 96 DPI, scaled; the frame and caption scale on their own.
    const int width = MulDiv(278, dpi(), 96), height = MulDiv(319, dpi(), 96);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(screenWidth, 1024);
    ASSERT_EQ(screenHeight, 768);
    const Box frame = BoxOf(window);
    EXPECT_EQ(frame, (Box{(screenWidth - width) / 2, (screenHeight - height) / 2, width, height}))
        << frame.left << "," << frame.top << " " << frame.width << "x" << frame.height;
    EXPECT_TRUE(Inside(frame, {0, 0, screenWidth, screenHeight}));
}

TEST_P(ScalingTest, EveryControlLiesInTheClientAreaAndNoTwoOverlap) {
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    const RECT client = ClientOf(window);
    std::vector<Box> boxes;
    for (const ExpectedControl& c : kExpectedControls) {
        const Box box = BoxOf(GetDlgItem(window, c.id));
        EXPECT_TRUE(Inside(box, client)) << c.id << " at " << box.left << "," << box.top << " " << box.width << "x"
                                         << box.height << " in " << client.right << "x" << client.bottom;
        for (const Box& other : boxes) EXPECT_FALSE(Overlap(box, other)) << c.id;
        boxes.push_back(box);
        // Scaled from its place at 96 DPI, not left where it was.
        EXPECT_GT(box.width, c.box.width) << c.id;
        EXPECT_GT(box.height, c.box.height) << c.id;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, c.id))) << c.id;
    }
}

TEST_P(ScalingTest, EveryTextFitsItsControlInTheDpisFont) {
    WriteInstallFile("settings.ini", "[settings]\r\nCopyPath=" + Gbk(L"采集数据") + "\r\n");
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    const FontAt font(dpi());
    const FontAt font96(96);
    for (const ExpectedControl& c : kExpectedControls) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(window, c.id);
        const RECT area = ClientOf(control);
        const std::wstring text = c.text;
        const std::string kind = c.className;
        if (kind == "Static") {
            // Whole, but for a closing full-width colon, which may lose of
            // its blank what it loses at 96 DPI, scaled ("并发数：" loses 8 of
            // its 12 pixels there), and a pixel more for the rounding.
            int allowed = 0;
            if (EndsInFullWidthColon(text)) {
                const int lostAt96 = font96.Extent(text).cx - c.box.width;
                if (lostAt96 > 0) allowed = MulDiv(lostAt96, dpi(), 96) + 1;
                EXPECT_LE(font.Extent(text.substr(0, text.size() - 1)).cx, area.right) << "before the colon";
            }
            EXPECT_LE(font.Extent(text).cx - allowed, area.right) << "label width";
            EXPECT_LE(font.Extent(text).cy, area.bottom) << "label height";
        } else if (c.id == IDC_BUTTON_CONFIRM) {
            EXPECT_LE(font.Extent(text).cx, area.right - 2 * MetricAt(SM_CXEDGE, dpi()));
            EXPECT_LE(font.Extent(text).cy, area.bottom - 2 * MetricAt(SM_CYEDGE, dpi()));
        } else if (kind == "Button") {
            // The box mark, a gap of half a digit's width, then the caption.
            const int needed = MetricAt(SM_CXMENUCHECK, dpi()) + font.Extent(L"0").cx / 2 + font.Extent(text).cx;
            EXPECT_LE(needed, area.right) << "check box width";
            EXPECT_LE(font.Extent(text).cy, area.bottom) << "check box height";
        } else {
            EXPECT_GE(area.bottom, font.Height()) << "edit box height";
        }
    }
    // The text is drawn in the DPI's font: the edit box places its characters by it.
    HWND path = GetDlgItem(window, IDC_EDIT_COPY_PATH);
    const LRESULT first = SendMessageW(path, EM_POSFROMCHAR, 0, 0);
    const LRESULT fourth = SendMessageW(path, EM_POSFROMCHAR, 3, 0);
    const int advance = static_cast<short>(LOWORD(fourth)) - static_cast<short>(LOWORD(first));
    EXPECT_NEAR(advance, font.Extent(L"采集数").cx, 2);
}

// The message boxes scale with the process by themselves: one of the tool's
// at this DPI shows its icon at the DPI's size, and its text and button
// inside it.
TEST_P(ScalingTest, AMessageBoxIsDrawnForTheDpiToo) {
    RemoveTree(InstallPath());  // no folder: a confirm fails and says so
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    HWND button = tool_->Control(IDC_BUTTON_CONFIRM);
    HWND box = nullptr;
    ASSERT_TRUE(ClickUntil(button, [&] { return (box = tool_->WaitForMessageBox(300)) != nullptr; }));
    const MessageBoxView view = ReadMessageBox(box);
    ASSERT_TRUE(view.hasIcon);
    EXPECT_EQ(view.iconRect.right - view.iconRect.left, MetricAt(SM_CXICON, dpi()));
    const Box frame = BoxOf(box);
    EXPECT_TRUE(Inside(frame, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    RECT client = {};
    GetClientRect(box, &client);
    MapWindowPoints(box, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    RECT inside = {};
    EXPECT_TRUE(IntersectRect(&inside, &client, &view.textRect) && EqualRect(&inside, &view.textRect));
    DismissMessageBox(box);
    EXPECT_TRUE(WaitUntil([&] { return tool_->WaitForMessageBox(0) == nullptr; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScalingTest, ::testing::Values(120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace sorelune::e2e
