// The rule of which value a confirm writes.
#include "settings_store/value_merge.h"

namespace sorelune {

std::optional<std::string> ValueToWrite(const SettingEdit& edit, const std::string& storedNow) {
    if (edit.changedByOperator || storedNow == edit.storedAtLoad) return edit.value;
    return std::nullopt;
}

}  // namespace sorelune
