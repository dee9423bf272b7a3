// lumo-cli set: settings written to the controller, read back and shown.
#pragma once

#include "cli/commands/command.h"

namespace lumo::cli {

Command setCommand(CLI::App& line);

}  // namespace lumo::cli
