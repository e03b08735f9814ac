// The key table.
#include "settings_store/setting_keys.h"

#include <cstdlib>

namespace sorelune {

const SettingInfo kSettings[kSettingCount] = {
    {SettingKey::CopyPath, "CopyPath", kSettingsIni, false},
    {SettingKey::ReserveSpace, "ReserveSpace", kSettingsIni, false},
    {SettingKey::CopyParalls, "CopyParalls", kSettingsIni, false},
    {SettingKey::DevCount, "DevCount", kCorvantaIni, false},
    {SettingKey::AutoOverlay, "AutoOverlay", kCorvantaIni, true},
    {SettingKey::HuntPortFlag, "HuntPortFlag", kCorvantaIni, true},
    // Lives in settings.ini although the window shows it below two flags of corvanta.ini.
    {SettingKey::DevLogFlag, "DevLogFlag", kSettingsIni, true},
};

const SettingKey kLoadOrder[kSettingCount] = {
    SettingKey::CopyPath,  SettingKey::ReserveSpace, SettingKey::DevLogFlag,   SettingKey::CopyParalls,
    SettingKey::DevCount,  SettingKey::AutoOverlay,  SettingKey::HuntPortFlag,
};

const SettingInfo& SettingOf(SettingKey id) {
    for (const SettingInfo& info : kSettings) {
        if (info.id == id) return info;
    }
    std::abort();  // every caller passes one of the seven keys
}

}  // namespace sorelune
