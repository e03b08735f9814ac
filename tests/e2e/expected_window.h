// The window as the operator sees it, written out apart from the tool's own
// table: each control's class, text and place in the client area.
#pragma once

#include <iterator>

#include "tests/e2e/driver.h"
#include "ui/control_ids.h"
#include "ui/layout.h"

namespace sorelune::e2e {

struct ExpectedControl {
    int id;
    const char* className;
    const wchar_t* text;
    Box box;
};

// The label colons are full-width (U+FF1A).
inline constexpr ExpectedControl kExpectedControls[] = {
    {IDC_LABEL_COPY_PATH, "Static", L"存储路径：", {16, 16, 64, 24}},
    {IDC_EDIT_COPY_PATH, "Edit", L"", {80, 16, 176, 24}},
    {IDC_LABEL_DEV_COUNT, "Static", L"采集口数：", {16, 48, 60, 24}},
    {IDC_EDIT_DEV_COUNT, "Edit", L"", {80, 48, 176, 24}},
    {IDC_LABEL_RESERVE_SPACE, "Static", L"预警容量：", {16, 80, 64, 24}},
    {IDC_EDIT_RESERVE_SPACE, "Edit", L"", {80, 80, 152, 24}},
    {IDC_LABEL_GB, "Static", L"GB", {240, 79, 24, 24}},
    {IDC_LABEL_COPY_PARALLS, "Static", L"并发数：", {28, 112, 40, 24}},
    {IDC_EDIT_COPY_PARALLS, "Edit", L"", {80, 112, 176, 24}},
    {IDC_LABEL_AUTO_OVERLAY, "Static", L"自动覆盖：", {16, 144, 64, 24}},
    {IDC_CHECK_AUTO_OVERLAY, "Button", L"是否启用", {80, 144, 80, 24}},
    {IDC_LABEL_HUNT_PORT, "Static", L"兼容模式：", {16, 176, 64, 24}},
    {IDC_CHECK_HUNT_PORT, "Button", L"是否启用", {80, 176, 80, 24}},
    {IDC_LABEL_DEV_LOG, "Static", L"采集日志：", {16, 208, 64, 24}},
    {IDC_CHECK_DEV_LOG, "Button", L"是否启用", {80, 208, 80, 24}},
    {IDC_BUTTON_CONFIRM, "Button", L"确定", {80, 248, 112, 32}},
};
static_assert(std::size(kExpectedControls) == kControlCount, "one row here for each row of the tool's control table");

}  // namespace sorelune::e2e
