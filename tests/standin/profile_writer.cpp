// Plays a main program that keeps writing its settings file: every few
// milliseconds it writes the next number under key Tick of [settings], and
// after each write that went through, it records that number in its log.
// "profile" (the default) writes through the platform's profile writer;
// "whole" rewrites the whole file as a program of its own making would:
// reads it, then opens it emptied and writes it again, Tick changed.
// It stops when a file LOG_FILE.stop appears, and after SECONDS at most.
// Usage: profile_writer.exe INI_FILE LOG_FILE SECONDS [profile|whole [PAUSE_MS]]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ReadWhole(const char* path, std::string* bytes) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes->clear();
    char chunk[65536];
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, chunk, sizeof(chunk), &got, nullptr) != FALSE) && got > 0) bytes->append(chunk, got);
    CloseHandle(file);
    return read;
}

// The file with its Tick line set to `value`, put at the start of [settings].
std::string WithTick(std::string text, const char* value) {
    const std::size_t tick = text.find("\r\nTick=");
    if (tick != std::string::npos) {
        const std::size_t end = text.find("\r\n", tick + 2);
        text.erase(tick, (end == std::string::npos ? text.size() : end) - tick);
    }
    const std::size_t section = text.find("[settings]\r\n");
    const std::string line = std::string("Tick=") + value + "\r\n";
    if (section == std::string::npos) return text + "[settings]\r\n" + line;
    return text.insert(section + 12, line);
}

bool RewriteWhole(const char* path, const char* value) {
    std::string text;
    if (!ReadWhole(path, &text)) return false;
    text = WithTick(text, value);
    // Emptied on opening, then written: a reader in between finds it empty.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool done = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                      written == text.size();
    CloseHandle(file);
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) return 2;
    const bool whole = argc >= 5 && std::strcmp(argv[4], "whole") == 0;
    const DWORD pause = argc == 6 ? static_cast<DWORD>(std::atoi(argv[5])) : 3;
    const DWORD start = GetTickCount();
    const DWORD limit = static_cast<DWORD>(std::atoi(argv[3])) * 1000;
    char stop[MAX_PATH + 8];
    std::snprintf(stop, sizeof(stop), "%s.stop", argv[2]);
    for (unsigned tick = 1; GetTickCount() - start < limit && GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES;
         ++tick) {
        char value[16];
        std::snprintf(value, sizeof(value), "%u", tick);
        const bool wrote = whole ? RewriteWhole(argv[1], value)
                                 : WritePrivateProfileStringA("settings", "Tick", value, argv[1]) != FALSE;
        if (wrote) {
            HANDLE log = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            if (log != INVALID_HANDLE_VALUE) {
                WriteFile(log, value, static_cast<DWORD>(std::strlen(value)), &written, nullptr);
                CloseHandle(log);
            }
        }
        Sleep(pause);
    }
    return 0;
}
