// What the window and lumo-cli both say of the controller's settings.
#pragma once

#include <string>

#include "settings/settings_difference.h"

namespace lumo {

// The controller read back other settings than were written (a worn cell),
// before each field that differs is named with both values.
inline constexpr const char* kHoldsOtherSettings =
    "the controller holds other settings than were written";

// That sentence with each field that differs: "...: speed: 12 mph written, 13
// mph held".
inline std::string heldOtherwiseText(const SettingsBlock& written, const SettingsBlock& held) {
    return std::string(kHoldsOtherSettings) + ": " + settingsDifferences(written, held);
}

}  // namespace lumo
