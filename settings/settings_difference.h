// What differs between the settings block written and the one the controller
// read back: a worn EEPROM cell keeps another value than was written.
#pragma once

#include <string>

#include "settings/settings_block.h"

namespace lumo {

// Each differing field by its lumo-cli name with both values, joined by
// "; ": "speed: 25 mph written, 24 mph held". Empty when the blocks agree.
std::string settingsDifferences(const SettingsBlock& written, const SettingsBlock& held);

}  // namespace lumo
