// File helpers for the tests: whole-file reads and writes, and throwaway folders.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sorelune {

std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
void RemoveTree(const std::string& folder);
// Which file a name leads to: a rename puts another file there, a write in place does not.
std::uint64_t FileIndexOf(const std::string& path);
// Names of the files that match a pattern of the platform's (`folder\*.tmp`).
std::vector<std::string> FilesMatching(const std::string& pattern);
// Files a save by process `pid` staged in the temporary folder: none may outlive it.
std::vector<std::string> StagedInTemp(DWORD pid);
// Save journals beside the INI files in `installFolder` and in the temporary folder.
std::vector<std::string> Journals(const std::string& installFolder);

// `count` files in `folder` named as the journals of ended runs (process
// ids from `firstPid` on), holding junk, every other one starting as a
// journal of the tool's does; their paths.
std::vector<std::string> WriteJunkJournals(const std::string& folder, unsigned count, unsigned firstPid);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // With its closing backslash.
    const std::string& path() const { return path_; }
    std::string Write(const char* file, const std::string& bytes) const;

private:
    std::string path_;
};

}  // namespace sorelune
