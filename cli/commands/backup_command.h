// lumo-cli backup: a controller's identity and settings to a new JSON file.
#pragma once

#include "cli/cli_support.h"
#include "cli/commands/command.h"

namespace lumo::cli {

Command backupCommand(CLI::App& line);

}  // namespace lumo::cli
