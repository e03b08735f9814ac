// The seven keys the tool edits: which INI file holds each, and its form.
#pragma once

#include <cstddef>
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

inline constexpr std::size_t kSettingCount = 7;

// In the order a confirm writes them.
extern const SettingInfo kSettings[kSettingCount];

// The order in which the window loads them.
extern const SettingKey kLoadOrder[kSettingCount];

const SettingInfo& SettingOf(SettingKey id);
// Its place in kSettings.
inline std::size_t IndexOf(SettingKey id) { return static_cast<std::size_t>(&SettingOf(id) - kSettings); }

// Only the exact text "1" is on: "01", "true", "yes" and empty are all off,
// so a flag the main program would not take as on is never shown ticked.
inline bool FlagIsOn(const std::string& value) { return value == "1"; }
inline const char* FlagText(bool on) { return on ? "1" : "0"; }

}  // namespace sorelune
