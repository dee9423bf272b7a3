// lumo-cli verify: whether a controller holds an update file, told without
// erasing or writing anything.
#pragma once

#include "cli/cli_support.h"
#include "cli/commands/command.h"

namespace lumo::cli {

Command verifyCommand(CLI::App& line);

}  // namespace lumo::cli
