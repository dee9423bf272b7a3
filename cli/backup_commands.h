// lumo-cli backup and restore: a controller's settings to a JSON file and
// back, with the rules and checks of "lumo-cli set".
#pragma once

#include <string>

#include "cli/backup_file.h"
#include "cli/cli_support.h"

namespace lumo::cli {

int backup(const Args& args, CliContext& c);
int restore(const Args& args, CliContext& c);

// The backup of the controller on the port (its settings must have been read).
Backup backupOf(const SerialPort& port);

// Writes `text` to a file that must not exist yet, whole or not at all.
bool writeNewFile(const std::string& path, const std::string& text, std::string& error);

// Brings the controller's fobs, remote clicks and speed limit to `wanted`
// with the rules of "set", and confirms them in the read-back, which lands
// in `result`. False with the reason in `error`; `usage_error` tells a value
// no controller takes (nothing written) from a controller that refused.
bool writeBack(SerialPort& port, const SettingsBlock& wanted, SettingsFrame& result,
               std::string& error, bool& usage_error);

}  // namespace lumo::cli
