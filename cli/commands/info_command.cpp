/*
 * Connects to one port and shows who answered there: a single line of text, or a JSON object that
 * adds the sizes its bootloader works with. The JSON takes its fields from two places, the backup
 * record built from the port and the port's own identity.
 */
#include "cli/commands/info_command.h"

#include <nlohmann/json.hpp>

#include "cli/cli_support.h"
#include "words/identity_words.h"

namespace lumo::cli {
namespace {

int info(const CommandWords& line, CliContext& c) {
    const auto& args = line.words;
    if (args.size() != 1) {
        return usageError(c, "info takes one port");
    }
    // Unlike 'get' and 'backup', this does not insist on the settings, so the code below has to
    // ask settingsRead() before it shows the software version.
    auto port = connect(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    if (line.json) {
        // The version in the block counts only once the settings were read. Otherwise
        // software_version is null, which a reader can tell apart from a real version 0.
        const Backup identity = backupOf(*port);
        nlohmann::ordered_json out{
            {"port", args[0]},
            {"bootloader", identity.bootloader},
            {"device_id", identity.device_id},
            {"software_version", port->settingsRead()
                                     ? nlohmann::ordered_json(identity.block.version)
                                     : nlohmann::ordered_json()},
            {"largest_packet", port->identity().largest_packet},
            {"erase_row", port->identity().erase_row},
            {"write_block", port->identity().write_block},
            {"identity", identityText(*port)}};
        writeJson(c, out);
    } else {
        c.out << identityText(*port) << '\n';
    }
    return exit_code::kOk;
}

}  // namespace

Command infoCommand(CLI::App& line) {
    auto given = std::make_shared<CommandWords>();
    CLI::App* app =
        declareCommand(line, "info",
                       "Shows the controller's bootloader, device id and software version; --json\n"
                       "adds what its bootloader takes: the largest packet (its 10-byte header\n"
                       "counted), the erase row and the write block, in bytes.",
                       *given);
    return {app, "info PORT [--json]", given, [given](CliContext& c) { return info(*given, c); }};
}

}  // namespace lumo::cli
