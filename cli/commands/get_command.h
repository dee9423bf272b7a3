// lumo-cli get: the controller's settings, as text or one JSON object.
#pragma once

#include "cli/commands/command.h"
#include "settings/settings_block.h"

namespace lumo::cli {

Command getCommand(CLI::App& line);

// The settings as 'get' shows them: text, or one JSON object with --json.
void reportSettings(const SettingsBlock& block, bool json, CliContext& c);

}  // namespace lumo::cli
