// File helpers for the tests, on the plain Win32 file calls.
#include "tests/support/files.h"

#include <atomic>
#include <random>

namespace sorelune {

std::string ReadFileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void RemoveTree(const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    const DWORD attributes = GetFileAttributesA(base.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesA(base.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(base.c_str());
        return;
    }
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((base + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name != "." && name != "..") RemoveTree(base + "\\" + name);
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(base.c_str());
}

std::uint64_t FileIndexOf(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    if (file == INVALID_HANDLE_VALUE) return 0;
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

std::vector<std::string> FilesMatching(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

std::vector<std::string> StagedInTemp(DWORD pid) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string own = "*.sorelune-" + std::to_string(pid) + "*";
    std::vector<std::string> names = FilesMatching(std::string(temp) + own);
    // And in the process's run folders there, where its copies live.
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((std::string(temp) + "sorelune-" + std::to_string(pid) + "-*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        for (const std::string& name : FilesMatching(std::string(temp) + entry.cFileName + "\\" + own)) {
            names.push_back(std::string(entry.cFileName) + "\\" + name);
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

std::vector<std::string> WriteJunkJournals(const std::string& folder, unsigned count, unsigned firstPid) {
    std::vector<std::string> paths;
    std::mt19937 random(firstPid);
    for (unsigned i = 0; i < count; ++i) {
        std::string bytes(64 + i % 200, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
        if (i % 2 == 0) bytes.replace(0, 8, "SRLJRNL1");
        const std::string path = folder + "sorelune-" + std::to_string(firstPid + i) + ".journal";
        if (WriteFileBytes(path, bytes)) paths.push_back(path);
    }
    return paths;
}

std::vector<std::string> Journals(const std::string& installFolder) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> found = FilesMatching(installFolder + "sorelune-*.journal*");
    for (const std::string& name : FilesMatching(std::string(temp) + "sorelune-*.journal*")) found.push_back(name);
    return found;
}

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "sorelune-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter++) + "\\";
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::Write(const char* file, const std::string& bytes) const {
    const std::string path = path_ + file;
    WriteFileBytes(path, bytes);
    return path;
}

}  // namespace sorelune
