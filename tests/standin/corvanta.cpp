// A stand-in for the main program: a window and its message loop, and a
// record of how it was started for the tests to read.
//
// The record is <pid>.txt in the folder named by CORVANTA_STANDIN_LOG
// (else C:\corvanta-standin\), one key=value line each, written at start:
//   pid, exePath, commandLine, argc, currentDir,
//   startFlags, showWindow   (dwFlags and wShowWindow of its STARTUPINFO),
//   started                  (system time at start, 100 ns units since 1601)
// and, appended just before the message loop is first entered:
//   terminateDenied          (CORVANTA_STUBBORN only: 1 when its DACL was set)
//   loopEntered              (the same clock)
// Built with CORVANTA_BUSY, it stays unready for input for a while first.
// Built with CORVANTA_STUBBORN, its DACL denies PROCESS_TERMINATE to
// everyone, so that no other process can end it: it ends itself once the
// event named by CORVANTA_STANDIN_STOP is set, or after a minute at most.
#include <windows.h>
#ifdef CORVANTA_STUBBORN
#include <aclapi.h>
#endif

#include <cstdlib>
#include <string>

#include "tests/support/quit_on_destroy.h"

namespace {

constexpr char kWindowClass[] = "CorvantaStandIn";
#ifdef CORVANTA_BUSY
// Well past the 1000 ms that a caller waits for it to become ready.
constexpr DWORD kBusyMs = 4000;
#endif
#ifdef CORVANTA_STUBBORN
constexpr DWORD kLongestLifeMs = 60000;
constexpr UINT_PTR kStopTimer = 1;
HANDLE stopEvent = nullptr;
ULONGLONG diesAt = 0;

bool DenyTerminateToEveryone() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return false;
    alignas(DWORD) BYTE buffer[256];
    ACL* acl = reinterpret_cast<ACL*>(buffer);
    const bool built = InitializeAcl(acl, sizeof(buffer), ACL_REVISION) &&
                       AddAccessDeniedAce(acl, ACL_REVISION, PROCESS_TERMINATE, everyone) &&
                       AddAccessAllowedAce(acl, ACL_REVISION, PROCESS_ALL_ACCESS & ~PROCESS_TERMINATE, everyone);
    const bool set = built && SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                              nullptr, acl, nullptr) == ERROR_SUCCESS;
    FreeSid(everyone);
    return set;
}

LRESULT CALLBACK StubbornWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kStopTimer &&
        ((stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) || GetTickCount64() >= diesAt)) {
        DestroyWindow(hwnd);
        return 0;
    }
    return sorelune::QuitOnDestroy(hwnd, message, wParam, lParam);
}
#endif

unsigned long long SystemTimeNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Without its extension: <pid>.
std::string RecordBase() {
    char folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("CORVANTA_STANDIN_LOG", folder, sizeof(folder));
    std::string path = length > 0 && length < sizeof(folder) ? folder : "C:\\corvanta-standin\\";
    if (path.back() != '\\') path += '\\';
    CreateDirectoryA(path.c_str(), nullptr);
    return path + std::to_string(GetCurrentProcessId());
}

// In one write, so that a reader sees the whole piece or none of it.
void Append(const std::string& path, const std::string& lines) {
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    CloseHandle(file);
}

std::string StartRecord(unsigned long long started) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof(exe));
    char currentDir[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof(currentDir), currentDir);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    return "pid=" + std::to_string(GetCurrentProcessId()) + "\n" +
           "exePath=" + exe + "\n" +
           "commandLine=" + GetCommandLineA() + "\n" +
           "argc=" + std::to_string(__argc) + "\n" +
           "currentDir=" + currentDir + "\n" +
           "startFlags=" + std::to_string(startup.dwFlags) + "\n" +
           "showWindow=" + std::to_string(startup.wShowWindow) + "\n" +
           "started=" + std::to_string(started) + "\n";
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    const unsigned long long started = SystemTimeNow();
    const std::string base = RecordBase();
    const std::string record = base + ".txt";
    // Written aside and renamed into place: the record never shows up half written.
    Append(base + ".tmp", StartRecord(started));
    MoveFileA((base + ".tmp").c_str(), record.c_str());
#ifdef CORVANTA_BUSY
    // Before any window or message call, so nothing can count as ready early.
    Sleep(kBusyMs);
#endif

#ifdef CORVANTA_STUBBORN
    diesAt = GetTickCount64() + kLongestLifeMs;
    char stopName[MAX_PATH] = {};
    const DWORD nameLength = GetEnvironmentVariableA("CORVANTA_STANDIN_STOP", stopName, sizeof(stopName));
    if (nameLength > 0 && nameLength < sizeof(stopName)) stopEvent = OpenEventA(SYNCHRONIZE, FALSE, stopName);
    Append(record, std::string("terminateDenied=") + (DenyTerminateToEveryone() ? "1" : "0") + "\n");
#endif

    WNDCLASSA windowClass = {};
#ifdef CORVANTA_STUBBORN
    windowClass.lpfnWndProc = StubbornWindow;
#else
    windowClass.lpfnWndProc = sorelune::QuitOnDestroy;
#endif
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassA(&windowClass)) return 1;
    HWND hwnd = CreateWindowExA(0, kWindowClass, "Corvanta stand-in", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 320, 200, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
#ifdef CORVANTA_STUBBORN
    if (!SetTimer(hwnd, kStopTimer, 50, nullptr)) return 1;
#endif

    Append(record, "loopEntered=" + std::to_string(SystemTimeNow()) + "\n");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
