// A layer that plays a power cut: the disk is left in one of the states
// that what the platform had not yet made durable allows.
//
// The model, conservative and taken from what Windows documents of
// FlushFileBuffers, MOVEFILE_WRITE_THROUGH and NTFS's ordered metadata:
// - a file's data written since its last flush: each 512-byte sector new,
//   or as it was (zeros past the size it had);
// - its size and last-write time changed since that flush: either;
// - creations, renames and removals of files and folders: they persist in
//   the order they were made, so a prefix of those since the last move
//   made with MOVEFILE_WRITE_THROUGH (which puts every earlier one on the
//   disk with it) survives. A flush is taken to make nothing but its
//   file's data and size durable.
// Every change goes through the table of file_commit/file_system.h, the
// platform's profile writer too, so the layer sees each one before it is
// made. Removed and replaced files are kept as second names in a folder of
// the layer's own, so that undoing a removal or a rename gives back the
// same file (its index and history).
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/file_layers.h"

namespace sorelune {

class PowerCutFileSystem : public FailingFileSystem {
public:
    // The power goes as call `cutAt` is made: it and every later one fail
    // with ERROR_NOT_READY and change nothing. `keepFolder`, on the same
    // volume as every file the operation touches, is the layer's own.
    PowerCutFileSystem(FileSystem& next, unsigned cutAt, std::wstring keepFolder);
    ~PowerCutFileSystem() override;

    bool cut() const { return failed(); }

    // What survives of what was not durable when the power went.
    enum class Survival { Nothing, Everything, Some };
    // Rewrites the disk as it is found when the power comes back; `random`
    // chooses for Some. Returns what it chose, for a failure's message.
    std::string Restore(Survival survival, std::mt19937* random);

    HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE templateFile) override;
    BOOL CloseHandle(HANDLE handle) override;
    BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) override;
    BOOL SetEndOfFile(HANDLE file) override;
    BOOL FlushFileBuffers(HANDLE file) override;
    BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) override;
    BOOL SetFileInformationByHandle(HANDLE file, int kind, LPVOID information, DWORD size) override;
    BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) override;
    BOOL DeleteFileW(LPCWSTR name) override;
    BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security) override;
    BOOL RemoveDirectoryW(LPCWSTR name) override;
    BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) override;

protected:
    bool Refused(FileCall call) override;

private:
    // A file changed since the operation began, by its index.
    struct Changed {
        std::string durable;      // its bytes as of its last flush, or as it was found
        FILETIME durableWrite{};  // and its last-write time then
        std::string now;          // its bytes as written since
        bool dirty = false;       // changed since
    };
    struct Open {
        std::wstring path;
        std::uint64_t index = 0;
        bool deletePending = false;
        std::wstring keep;  // the second name kept for its removal
    };
    // A creation, rename or removal not yet durable.
    struct NameChange {
        enum Kind { MadeFile, Renamed, RemovedFile, MadeFolder, RemovedFolder } kind;
        std::wstring path, to;  // `to`: a rename's new name
        std::uint64_t index = 0, replaced = 0;
        std::wstring keep;  // the removed or replaced file's second name
    };

    std::uint64_t IndexOf(HANDLE file);
    std::uint64_t IndexAt(const std::wstring& path);
    std::wstring KeepName(const std::wstring& path);
    Changed* Dirty(std::uint64_t index, const std::wstring& path);
    void MadeDurable(HANDLE file, std::uint64_t index);
    std::size_t PositionOf(HANDLE file);
    void DurablePoint();

    std::wstring keepFolder_;
    unsigned kept_ = 0;  // second names made
    std::map<HANDLE, Open> opens_;
    std::map<std::uint64_t, Changed> changed_;
    std::map<std::uint64_t, std::wstring> pathOf_;
    std::vector<NameChange> names_;
};

}  // namespace sorelune
