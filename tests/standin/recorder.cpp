// Plays a recorder that shares the install folder's disk: it appends to its
// own file whatever the disk will take, and goes on taking every byte that
// comes free, until it is ended or its time is up.
// Usage: disk_recorder.exe FILE SECONDS
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    static char chunk[65536];
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::atoi(argv[2])) * 1000;
    while (GetTickCount64() < end) {
        // Large writes while they fit, then ever smaller ones down to a byte.
        bool wrote = false;
        for (DWORD size = sizeof(chunk); size > 0 && !wrote; size /= 8) {
            DWORD written = 0;
            wrote = WriteFile(file, chunk, size, &written, nullptr) && written > 0;
        }
        if (!wrote) Sleep(1);
    }
    CloseHandle(file);
    return 0;
}
