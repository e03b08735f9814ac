// The seven keys the tool edits: which INI file holds each, and its form.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>

namespace sorelune {

inline constexpr char kSettingsIni[] = "settings.ini";
inline constexpr char kCorvantaIni[] = "corvanta.ini";
inline constexpr char kSection[] = "settings";
// Both INI files, in the order a save stages them.
inline constexpr const char* kIniFiles[] = {kSettingsIni, kCorvantaIni};

enum class SettingKey { None, CopyPath, ReserveSpace, CopyParalls, DevCount, AutoOverlay, HuntPortFlag, DevLogFlag };

struct SettingInfo {
    SettingKey id;
    const char* key;
    const char* file;
    bool isFlag;  // "1" on, anything else off; shown as a check box
};

// In the order a confirm writes them. Every count of the settings is this
// table's: a key added here must be added to kLoadOrder and to the window's
// control table, or the build stops.
inline constexpr SettingInfo kSettings[] = {
    {SettingKey::CopyPath, "CopyPath", kSettingsIni, false},
    {SettingKey::ReserveSpace, "ReserveSpace", kSettingsIni, false},
    {SettingKey::CopyParalls, "CopyParalls", kSettingsIni, false},
    {SettingKey::DevCount, "DevCount", kCorvantaIni, false},
    {SettingKey::AutoOverlay, "AutoOverlay", kCorvantaIni, true},
    {SettingKey::HuntPortFlag, "HuntPortFlag", kCorvantaIni, true},
    // Lives in settings.ini although the window shows it below two flags of corvanta.ini.
    {SettingKey::DevLogFlag, "DevLogFlag", kSettingsIni, true},
};
inline constexpr std::size_t kSettingCount = std::size(kSettings);

// The order in which the window loads them.
inline constexpr SettingKey kLoadOrder[] = {
    SettingKey::CopyPath,  SettingKey::ReserveSpace, SettingKey::DevLogFlag,   SettingKey::CopyParalls,
    SettingKey::DevCount,  SettingKey::AutoOverlay,  SettingKey::HuntPortFlag,
};

// How many rows of kSettings have `id`.
constexpr std::size_t SettingRowsOf(SettingKey id) {
    std::size_t rows = 0;
    for (const SettingInfo& info : kSettings) rows += info.id == id ? 1 : 0;
    return rows;
}
// Whether every key of kSettings is a real one, in one row, and loaded exactly once.
constexpr bool LoadOrderHoldsEachSettingOnce() {
    if (std::size(kLoadOrder) != kSettingCount) return false;
    for (SettingKey id : kLoadOrder) {
        if (id == SettingKey::None || SettingRowsOf(id) != 1) return false;
        std::size_t times = 0;
        for (SettingKey other : kLoadOrder) times += other == id ? 1 : 0;
        if (times != 1) return false;
    }
    return true;
}
static_assert(LoadOrderHoldsEachSettingOnce(), "kLoadOrder must name each key of kSettings once");

const SettingInfo& SettingOf(SettingKey id);
// Its place in kSettings.
inline std::size_t IndexOf(SettingKey id) { return static_cast<std::size_t>(&SettingOf(id) - kSettings); }

// Only the exact text "1" is on: "01", "true", "yes" and empty are all off,
// so a flag the main program would not take as on is never shown ticked.
inline bool FlagIsOn(const std::string& value) { return value == "1"; }
inline const char* FlagText(bool on) { return on ? "1" : "0"; }

}  // namespace sorelune
