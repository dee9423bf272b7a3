// lumo-cli info: the controller's identity, and with --json what its
// bootloader takes.
#pragma once

#include "cli/commands/command.h"

namespace lumo::cli {

Command infoCommand(CLI::App& line);

}  // namespace lumo::cli
