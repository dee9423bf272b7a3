/*
 * Connects to one port, has its settings read and shows the block as text or JSON. The showing is
 * split off into reportSettings, which takes a bare block and needs no port.
 */
#include "cli/commands/get_command.h"

#include "cli/cli_support.h"
#include "update/settings_report.h"

namespace lumo::cli {
namespace {

int get(const CommandWords& line, CliContext& c) {
    if (line.words.size() != 1) {
        return usageError(c, "get takes one port");
    }
    auto port = connectWithSettings(line.words[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    reportSettings(port->settings().block, line.json, c);
    return exit_code::kOk;
}

}  // namespace

// Sits outside the unnamed namespace because the header offers it to other commands, which can
// then show a block exactly as 'get' does.
void reportSettings(const SettingsBlock& block, bool json, CliContext& c) {
    if (json) {
        writeJson(c, settingsJson(block));
    } else {
        c.out << settingsText(block);
    }
}

Command getCommand(CLI::App& line) {
    auto given = std::make_shared<CommandWords>();
    CLI::App* app = declareCommand(
        line, "get", "Shows the controller's settings; --json prints them as one JSON object.",
        *given);
    return {app, "get PORT [--json]", given, [given](CliContext& c) { return get(*given, c); }};
}

}  // namespace lumo::cli
