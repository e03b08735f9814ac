// Bytes as a power cut leaves an in-place write that was not yet flushed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace sorelune {

// `written` over `under` in place: `length` bytes, each 512-byte sector for
// which `reached(sector, sectors)` holds as `written` has it, the others as
// they were (each side extended by the longer's bytes: the reserved space
// at the end, or the tail not yet cut).
inline std::string TornAtSectors(const std::string& under, const std::string& written,
                                 const std::function<bool(std::size_t sector, std::size_t sectors)>& reached,
                                 std::size_t length) {
    const std::string& longer = under.size() < written.size() ? written : under;
    const std::size_t sectors = (longer.size() + 511) / 512;
    std::string file(length, '\0');
    for (std::size_t at = 0; at < length; ++at) {
        const std::string& side = reached(at / 512, sectors) ? written : under;
        file[at] = at < side.size() ? side[at] : longer[at];
    }
    return file;
}

}  // namespace sorelune
