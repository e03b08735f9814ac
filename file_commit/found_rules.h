// What the tool makes of a file it finds by name where its journals and
// staged copies live, folders that other programs may write: pure rules.
#pragma once

#include <cstdint>
#include <string>

namespace sorelune {

// What the platform tells of a file found by name, opened without following
// a link.
struct FoundFacts {
    std::uint32_t attributes = 0;  // as its handle tells them
    std::uint32_t links = 0;
    bool atFoundPath = false;  // its final path is the folder's own, with the name it was found under
};

// True for a plain file of one name in the folder it was found in: the only
// kind the tool reads as a journal or removes. A link, a directory, a file
// with other names or one that leads elsewhere is left where it is.
bool IsPlainFileThere(const FoundFacts& facts);

// True when a journal's owner is the one this process's own files get in
// its folder (both SIDs as bytes; empty where one could not be read): only
// such a journal is applied or removed. A journal of another owner was left
// by a run of another standing (an elevated one, or a program that may not
// write the INI files), and only a run of that standing may act on it.
bool IsOwnStanding(const std::string& journalOwner, const std::string& ownOwner);

}  // namespace sorelune
