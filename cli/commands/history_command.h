// lumo-cli and the history of uploads: the record each upload leaves, and
// 'lumo-cli history', which shows them, oldest first, as a table or JSON.
#pragma once

#include "cli/cli_support.h"
#include "cli/commands/command.h"
#include "update/upload_history.h"

namespace lumo::cli {

Command historyCommand(CLI::App& line);

// Appends the upload's record when this run keeps a history. A history that
// cannot be written is told in one line on the error stream and changes
// nothing else: not the upload, not the exit status.
void keepHistory(const HistoryEntry& entry, CliContext& c);

}  // namespace lumo::cli
