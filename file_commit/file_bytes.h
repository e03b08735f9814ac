// Whole-file operations on an open handle, each telling the system's reason
// when it fails.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sorelune {

bool SeekTo(HANDLE file, std::size_t offset, DWORD* error);

// Everything the file holds, from its start.
bool ReadAllFrom(HANDLE file, std::string* bytes, DWORD* error);
// The same for a file by its path, opened with every kind of sharing.
bool ReadAll(const std::wstring& path, std::string* bytes, DWORD* error);

// Called after each piece of a long write (a test ends its process there).
using AfterPiece = std::function<void()>;

// All of `size` bytes at `offset`, or the reason why not. A disk that
// fills writes what fits, and the next write says so.
bool WriteAllAt(HANDLE file, std::size_t offset, const char* data, std::size_t size, DWORD* error,
                const AfterPiece& afterPiece = nullptr);

// The file ends at `size`.
bool CutAt(HANDLE file, std::size_t size, DWORD* error);

bool Flush(HANDLE file, DWORD* error);

// The file holds `bytes` and nothing more, on the disk; with `lastWrite`
// (a FILETIME, 0 for none) as its last-write time where one is given.
bool WriteWhole(HANDLE file, const std::string& bytes, DWORD* error, const AfterPiece& afterPiece = nullptr,
                std::uint64_t lastWrite = 0);

// Removes `path` where it is a plain file of one name in its folder (see
// FoundFile), through the handle that checked it; anything else, a link
// above all, is left where it is. Best effort: a file of the tool's own
// that is gone already is just as good.
void RemoveFile(const std::wstring& path);

// A new file at `path` holding `bytes`, in place of an earlier one of the
// tool's own under that name.
bool WriteNewFile(const std::wstring& path, const std::string& bytes, DWORD attributes, DWORD* error);

}  // namespace sorelune
