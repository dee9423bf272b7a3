// lumo-cli upload: the file checked, the controller erased and written record
// by record with the window's engine, and the result told as it is; with
// --keep-settings the customer's settings survive the update, with --dry-run
// nothing is sent.
#pragma once

#include "cli/cli_support.h"
#include "cli/commands/command.h"

namespace lumo::cli {

// The upload's options as parsed (see upload_line.cpp).
struct UploadFlags : CommandWords {
    bool dry_run = false;
    bool keep_copy = false;      // --keep-settings: a copy of the customer's settings saved too
    std::string settings_file;   // named with --keep-settings=FILE; else a free name is chosen
    bool file_settings = false;  // --file-settings: the file's settings block replaces theirs
    bool record_by_record = false;
    Args options;  // those that change what it does, as given, to run it again
};

Command uploadCommand(CLI::App& line);

int upload(const UploadFlags& flags, CliContext& c);

}  // namespace lumo::cli
