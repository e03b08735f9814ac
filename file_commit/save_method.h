// How a checked copy of an INI file takes its original's place, decided from
// what the platform reports about the two files: pure rules, no calls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sorelune {

// Who owns a file and who may do what with it, as the platform lists it.
struct FileAccessView {
    bool known = false;  // false when the platform would not tell
    std::string owner;   // the owner's SID, byte for byte
    bool daclPresent = false;
    bool daclProtected = false;  // not taking what the folder passes down
    std::vector<std::string> aces;  // each entry of the DACL, byte for byte, in order
};

// True when both were read and list the same owner and the same entries in
// the same order. Two unknowns are not the same: nothing proves them equal.
bool SameAccess(const FileAccessView& a, const FileAccessView& b);

// What a save learned about one INI file before putting its copy in place.
struct PlaceFacts {
    bool originalExists = false;
    bool virtualized = false;    // the process's writes under Program Files may be sent elsewhere
    DWORD links = 1;             // names the original has
    bool reparsePoint = false;   // a symbolic link or the like
    bool copyBeside = false;     // a staged copy could be made in the original's folder
    bool sameAccess = false;     // that copy, as made, carries the original's owner and DACL
};

enum class SaveMethod {
    Rename,   // the copy is renamed over the original (or moved in where there is none)
    InPlace,  // the checked bytes are written over the original itself
    None,     // neither can work: no original, and no copy beside it
};

// Whether a copy beside the original is worth making: the rename could
// still be taken, once the copy shows its access.
bool RenameMayServe(const PlaceFacts& facts);

// The rename only where it loses nothing of the original: one name, no
// link, not virtualized, and a copy beside it that already has its owner
// and DACL. (A rename over a file another program has open is refused, and
// the save then writes it in place.) Everywhere else the bytes go in place.
SaveMethod ChooseSaveMethod(const PlaceFacts& facts);

// The process id in a staged copy's name for `file` (see StagedNameOf),
// or 0 when `name` is not one.
DWORD StagedCopyOwner(const std::wstring& name, const std::wstring& file);

}  // namespace sorelune
