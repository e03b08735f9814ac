// Ids of the window's controls, shared with the tests that drive the window.
// They start at 100: 1 and 2 are what the dialog manager sends for Enter and Escape.
#pragma once

namespace sorelune {

inline constexpr int IDC_LABEL_COPY_PATH = 100;      /* 标签1 */
inline constexpr int IDC_EDIT_COPY_PATH = 101;       /* 存储路径 */
inline constexpr int IDC_LABEL_DEV_COUNT = 102;      /* 标签2 */
inline constexpr int IDC_EDIT_DEV_COUNT = 103;       /* 采集口 */
inline constexpr int IDC_LABEL_RESERVE_SPACE = 104;  /* 标签3 */
inline constexpr int IDC_EDIT_RESERVE_SPACE = 105;   /* 预警容量 */
inline constexpr int IDC_LABEL_GB = 106;             /* 标签4 */
inline constexpr int IDC_LABEL_COPY_PARALLS = 107;   /* 标签5 */
inline constexpr int IDC_EDIT_COPY_PARALLS = 108;    /* 并发数 */
inline constexpr int IDC_LABEL_AUTO_OVERLAY = 109;   /* 标签6 */
inline constexpr int IDC_CHECK_AUTO_OVERLAY = 110;   /* 选择框1 */
inline constexpr int IDC_LABEL_HUNT_PORT = 111;      /* 标签7 */
inline constexpr int IDC_CHECK_HUNT_PORT = 112;      /* 选择框2 */
inline constexpr int IDC_LABEL_DEV_LOG = 113;        /* 标签8 */
inline constexpr int IDC_CHECK_DEV_LOG = 114;        /* 选择框3 */
inline constexpr int IDC_BUTTON_CONFIRM = 115;       /* 按钮1 */

inline constexpr wchar_t kWindowClass[] = L"SoreluneSettingsWindow";
inline constexpr wchar_t kWindowCaption[] = L"Sorelune";

}  // namespace sorelune
