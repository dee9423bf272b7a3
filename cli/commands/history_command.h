// 'lumo-cli history': the records of the uploads, oldest first, as a table
// or JSON.
#pragma once

#include "cli/cli_support.h"
#include "cli/commands/command.h"

namespace lumo::cli {

Command historyCommand(CLI::App& line);

}  // namespace lumo::cli
