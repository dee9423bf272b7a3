// lumo-cli backup and restore: a controller's settings to a JSON file and
// back, confirmed by reading them back.
#pragma once

#include <string>

#include "cli/cli_support.h"
#include "cli/commands/command.h"
#include "update/settings_backup.h"

namespace lumo::cli {

Command backupCommand(CLI::App& line);
Command restoreCommand(CLI::App& line);

// The backup of the controller on the port (its settings must have been read).
Backup backupOf(const SerialPort& port);

// Writes the customer's choices of `wanted` (fobs, remote clicks, speed
// limit) into the controller's settings block, whose software version and
// reserved bytes stay the controller's, and confirms every byte in the
// read-back, which lands in `result`. False with the reason in `error`.
bool writeBack(SerialPort& port, const SettingsBlock& wanted, SettingsFrame& result,
               std::string& error);

}  // namespace lumo::cli
