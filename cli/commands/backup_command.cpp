/*
 * Reads a controller's identity and settings through its port and saves them as one JSON text. The
 * port is read before the file is created, so a failed connection leaves no new file behind, and
 * nothing is reported as saved until createNewFile has succeeded.
 */
#include "cli/commands/backup_command.h"

#include "cli/printable_text.h"
#include "os/posix/new_file.h"
#include "update/settings_report.h"
#include "words/identity_words.h"
#include "words/settings_words.h"

namespace lumo::cli {
namespace {

int backup(const CommandWords& line, CliContext& c) {
    const Args& args = line.words;
    const bool json = line.json;
    if (args.size() != 2) {
        return usageError(c, "backup takes a port and a file name");
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    // Built once: the file and, with --json, the output get this same string, so the two cannot
    // differ.
    const std::string text = backupJson(backupOf(*port));
    std::string error;
    if (!createNewFile(args[1], text, error)) {
        errorMessage(c) << error;
        return exit_code::kUsage;
    }
    if (json) {
        writeJsonText(c, text);
    } else {
        c.out << "Saved the settings of " << identityText(*port) << " to " << printable(args[1])
              << '\n'
              << settingsText(port->settings().block);
    }
    return exit_code::kOk;
}

}  // namespace

Command backupCommand(CLI::App& line) {
    // The parser writes into this object after the function has returned, so the Command and its
    // lambda share ownership of it.
    auto given = std::make_shared<CommandWords>();
    CLI::App* app =
        declareCommand(line, "backup",
                       "Saves the controller's identity and settings to a new JSON file: the\n"
                       "fields by name, the speed limit in mph and km/h, and the raw 12 bytes.",
                       *given);
    return {app, "backup PORT FILE.json [--json]", given,
            [given](CliContext& c) { return backup(*given, c); }};
}

}  // namespace lumo::cli
