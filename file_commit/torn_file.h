// A file that a cut-off commit left half written and that another program
// wrote since: the half-written bytes it started from, and the keys it
// wrote, so that recovery can put back the bytes before with those keys
// written again. Pure rules, no calls.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorelune {

// The half-written bytes `now` was made from by a program's profile writer
// (which changes values and adds lines, never takes one away), where that
// takes fewer such edits than from the bytes before or after themselves:
// the states a write cut off leaves, either way (the bytes after over those
// before, as a commit writes; before over after, as a put back writes),
// cut at any sector or where `now` itself stops being the one or the
// other, with the space reserved at the end; those at the fewest edits, each
// once. None where `now` is as likely the bytes before or after, written
// since: it is not torn, and its keys tell its side.
std::vector<std::string> TornOrigins(const std::string& before, const std::string& after, const std::string& now);

// True when a line of `now` is one that only a write torn at a sector
// leaves: a line of one side up to the sector's start and the other's from
// there, itself a line of neither (each side extended by the other's bytes
// past its end, as in TornOrigins). A file that holds one and that
// TornOrigins finds no state for was written since from bytes torn at more
// places than one: which side it stands on cannot be told.
bool HoldsTornLine(const std::string& before, const std::string& after, const std::string& now);

// One section of a file as the platform's reader lists it.
struct SectionEntries {
    std::wstring name;
    std::vector<std::wstring> entries;  // "key=value", as listed
};

// A key written into a section, with its value.
struct SectionWrite {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};

// The writes through the platform's writer that make what the reader lists
// in `origin` into what it lists in `now`: each key whose value changed, and
// each key or section added. Nothing where that cannot be (an entry gone or
// moved, a line without '=' added, a section gone): the file was not made
// from `origin` by such writes.
std::optional<std::vector<SectionWrite>> WritesBetween(const std::vector<SectionEntries>& origin,
                                                       const std::vector<SectionEntries>& now);

}  // namespace sorelune
