// Plays a main program that keeps writing its settings file: every few
// milliseconds it writes the next number under key Tick of [settings], and
// after each write the platform took, it records that number in its log.
// It stops when a file LOG_FILE.stop appears, and after SECONDS at most.
// Usage: profile_writer.exe INI_FILE LOG_FILE SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const DWORD start = GetTickCount();
    const DWORD limit = static_cast<DWORD>(std::atoi(argv[3])) * 1000;
    char stop[MAX_PATH + 8];
    std::snprintf(stop, sizeof(stop), "%s.stop", argv[2]);
    for (unsigned tick = 1; GetTickCount() - start < limit && GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES;
         ++tick) {
        char value[16];
        std::snprintf(value, sizeof(value), "%u", tick);
        if (WritePrivateProfileStringA("settings", "Tick", value, argv[1])) {
            HANDLE log = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            if (log != INVALID_HANDLE_VALUE) {
                WriteFile(log, value, static_cast<DWORD>(std::strlen(value)), &written, nullptr);
                CloseHandle(log);
            }
        }
        Sleep(3);
    }
    return 0;
}
