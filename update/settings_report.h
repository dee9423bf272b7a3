// The controller's settings block as lumo-cli prints it: readable lines, or
// a stable JSON object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "settings/settings_block.h"

namespace lumo {

std::string settingsText(const SettingsBlock& block);

nlohmann::ordered_json settingsJson(const SettingsBlock& block);

}  // namespace lumo
