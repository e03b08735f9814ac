// File helpers for the tests: whole-file reads and writes, and throwaway folders.
#pragma once

#include <windows.h>

#include <string>

namespace sorelune {

std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
void RemoveTree(const std::string& folder);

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
