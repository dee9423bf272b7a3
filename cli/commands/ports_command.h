// lumo-cli ports: the serial ports with the device behind each, and with
// --probe whether a controller answers on each.
#pragma once

#include "cli/commands/command.h"

namespace lumo::cli {

Command portsCommand(CLI::App& line);

}  // namespace lumo::cli
