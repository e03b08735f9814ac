// The run's own folder in the temporary folder, where its copies and pending journal live, shut to every other program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/deadline.h"
#include "file_commit/file_system.h"

namespace sorelune {

// The security descriptor a run folder is made with: a protected DACL (none
// of the temporary folder's handed down) granting full control to the
// token's owner (Administrators for an elevated run) and SYSTEM alone, for
// the folder and every file made in it. Built on Windows 2000's calls.
class RunFolderAccess {
public:
    RunFolderAccess();
    RunFolderAccess(const RunFolderAccess&) = delete;
    RunFolderAccess& operator=(const RunFolderAccess&) = delete;
    // Null where it could not be built.
    SECURITY_DESCRIPTOR* descriptor() { return made_ ? &descriptor_ : nullptr; }

private:
    std::string owner_, system_;  // SID bytes
    std::vector<std::uint64_t> acl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    bool made_ = false;
};

// A folder made new for this run, that only the run's owner and SYSTEM may
// open (RunFolderAccess), held from its making until it
// goes so that it is neither renamed nor removed meanwhile. Every file in
// it is made new (CREATE_NEW). Whoever calls a platform function that takes
// the name of a file in it (the profile writer and reader) asks StillOurs
// before and after, and fails where it is not.
class RunFolder {
public:
    // Made under `parent` (with its closing backslash) as sorelune-<pid>-<n>,
    // n counting up past names that something else took; null where none
    // can be made.
    static std::unique_ptr<RunFolder> MakeIn(const std::wstring& parent);
    // Its plain files removed, then the folder; nothing where its path no
    // longer leads to it.
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // With its closing backslash.
    const std::wstring& path() const { return path_; }
    // True while its path still leads to the folder held.
    bool StillOurs() const;

private:
    RunFolder(std::wstring path, FileHandle held) : path_(std::move(path)), held_(std::move(held)) {}

    std::wstring path_;
    FileHandle held_;
};

// This process's run folder in the temporary folder, made when first asked
// for and removed as the process ends; null where none can be made (then
// no copy is made in the temporary folder at all).
RunFolder* OwnRunFolder();

// The process id in a run folder's name, sorelune-<pid>-<n>; 0 for any other name.
DWORD RunFolderOwner(const std::wstring& name);

// The run folders that ended runs left in `temp` (with its closing
// backslash), as far as `budget` lasts: each a plain directory owned as
// `ownOwner` (SID bytes, as FoundFolder::OwnOwner gives them) loses its
// plain files, then goes. Anything else under such a name is left as it is.
void RemoveEndedRunFolders(const std::wstring& temp, const std::string& ownOwner, const Deadline& budget);

}  // namespace sorelune
