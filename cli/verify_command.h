// lumo-cli verify: whether a controller holds an update file, told without
// erasing or writing anything.
#pragma once

#include "cli/cli_support.h"

namespace lumo::cli {

int verify(const Args& args, CliContext& c);

}  // namespace lumo::cli
