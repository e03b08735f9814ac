// Whole-file reads and writes on the platform's file calls.
#include "file_commit/file_bytes.h"

#include <algorithm>
#include <cstdint>

#include "file_commit/file_facts.h"
#include "file_commit/file_system.h"
#include "file_commit/found_file.h"

namespace sorelune {

bool SeekTo(HANDLE file, std::size_t offset, DWORD* error) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!Files().SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
        *error = GetLastError();
        return false;
    }
    return true;
}

bool ReadAllFrom(HANDLE file, std::string* bytes, DWORD* error) {
    if (!SeekTo(file, 0, error)) return false;
    bytes->clear();
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!Files().ReadFile(file, chunk, sizeof(chunk), &got, nullptr)) {
            *error = GetLastError();
            return false;
        }
        if (got == 0) return true;
        bytes->append(chunk, got);
    }
}

bool ReadAll(const std::wstring& path, std::string* bytes, DWORD* error) {
    FileHandle file(Files().CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *error = GetLastError();
        return false;
    }
    return ReadAllFrom(file.get(), bytes, error);
}

bool WriteAllAt(HANDLE file, std::size_t offset, const char* data, std::size_t size, DWORD* error,
                const AfterPiece& afterPiece) {
    if (!SeekTo(file, offset, error)) return false;
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
        DWORD done = 0;
        SetLastError(NO_ERROR);
        if (!Files().WriteFile(file, data, chunk, &done, nullptr) || done == 0) {
            *error = GetLastError();
            return false;
        }
        data += done;
        size -= done;
        if (afterPiece && size > 0) afterPiece();
    }
    return true;
}

bool CutAt(HANDLE file, std::size_t size, DWORD* error) {
    // Already that long: nothing to cut. Wine sets an end at the file's own
    // size by writing past it, which a full disk refuses.
    LARGE_INTEGER now = {};
    if (Files().GetFileSizeEx(file, &now) && static_cast<std::uint64_t>(now.QuadPart) == size) return true;
    if (!SeekTo(file, size, error)) return false;
    if (!Files().SetEndOfFile(file)) {
        *error = GetLastError();
        return false;
    }
    return true;
}

bool Flush(HANDLE file, DWORD* error) {
    if (Files().FlushFileBuffers(file)) return true;
    *error = GetLastError();
    return false;
}

bool WriteWhole(HANDLE file, const std::string& bytes, DWORD* error, const AfterPiece& afterPiece,
                std::uint64_t lastWrite) {
    return WriteAllAt(file, 0, bytes.data(), bytes.size(), error, afterPiece) && CutAt(file, bytes.size(), error) &&
           (lastWrite == 0 || SetLastWrite(file, lastWrite, error)) && Flush(file, error);
}

void RemoveFile(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return;
    FoundFile(FoundFolder(path.substr(0, slash + 1)), path.substr(slash + 1)).Remove();
}

bool WriteNewFile(const std::wstring& path, const std::string& bytes, DWORD attributes, DWORD* error) {
    RemoveFile(path);
    FileHandle file(Files().CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *error = GetLastError();
        return false;
    }
    return WriteAllAt(file.get(), 0, bytes.data(), bytes.size(), error);
}

}  // namespace sorelune
