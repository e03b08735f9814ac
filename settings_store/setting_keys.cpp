// Looking up the key table.
#include "settings_store/setting_keys.h"

#include <cstdlib>

namespace sorelune {

const SettingInfo& SettingOf(SettingKey id) {
    for (const SettingInfo& info : kSettings) {
        if (info.id == id) return info;
    }
    std::abort();  // every caller passes one of the seven keys
}

}  // namespace sorelune
