// lumo-cli upload: the file checked, the controller erased and written record
// by record with the window's engine, and the result told as it is; with
// --keep-settings the customer's settings survive the update, with --dry-run
// nothing is sent.
#pragma once

#include "cli/cli_support.h"

namespace lumo::cli {

int upload(const Args& args, CliContext& c);

}  // namespace lumo::cli
