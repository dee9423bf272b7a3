// lumo-cli restore: a backup's choices written back to the controller and
// confirmed by reading them back.
#pragma once

#include "cli/cli_support.h"
#include "cli/commands/command.h"

namespace lumo::cli {

Command restoreCommand(CLI::App& line);

}  // namespace lumo::cli
