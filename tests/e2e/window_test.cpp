// The settings window of the real exe: what it shows, where, and how it closes.
#include <gtest/gtest.h>

#include "tests/e2e/driver.h"
#include "ui/control_ids.h"

namespace sorelune::e2e {
namespace {

TEST(Window, Smoke) {
    ASSERT_EQ(GetACP(), 936u);
    ResetInstallDir();
    Tool tool;
    ASSERT_TRUE(tool.started());
    HWND w = tool.WaitForWindow();
    ASSERT_NE(w, nullptr);
    Box b = BoxOf(w);
    printf("window %d %d %d %d\n", b.left, b.top, b.width, b.height);
    PressKey(VK_ESCAPE);
    DWORD code = 1234;
    EXPECT_TRUE(tool.WaitForExit(&code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace sorelune::e2e
