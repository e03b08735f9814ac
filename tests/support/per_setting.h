// A test's own list of one value per key, in the order of the key table.
#pragma once

#include <array>
#include <cstddef>

#include "settings_store/setting_keys.h"

namespace sorelune {

// The list as the tool's arrays hold it; a list of another length than the
// table's does not compile, so a key added to the table is not left out.
template <typename T, std::size_t N>
std::array<T, kSettingCount> PerSetting(const T (&values)[N]) {
    static_assert(N == kSettingCount, "one value for each key of kSettings");
    std::array<T, kSettingCount> all;
    for (std::size_t i = 0; i < N; ++i) all[i] = values[i];
    return all;
}

}  // namespace sorelune
