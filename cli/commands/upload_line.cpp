// The upload's command line: its forms, help and options.
#include "cli/commands/upload_command.h"

#include <algorithm>

namespace lumo::cli {
namespace {

constexpr const char* kUploadUsage =
    "upload PORT FILE.hex [--keep-settings[=FILE.json]] [--file-settings] "
    "[--record-by-record] [--json]\n"
    "       lumo-cli upload PORT,PORT...|all FILE.hex [--keep-settings] [--file-settings] "
    "[--record-by-record] [--json]\n"
    "       lumo-cli upload --dry-run [PORT] FILE.hex [--record-by-record] [--json]";

constexpr const char* kUploadHelp =
    "Checks the whole file before the erase (every record's checksum, every\n"
    "record type, program data only in 0x1000-0x7FFF and the vectors at\n"
    "0x0000-0x001F, EEPROM data within its 256 bytes), erases the controller,\n"
    "writes the update file, checks every acknowledgement and block checksum,\n"
    "restarts the controller and connects to it again. Stops when the\n"
    "controller stops answering, or between two packets on Ctrl-C.\n"
    "The customer's fobs, remote clicks and speed limit are kept: read before the\n"
    "erase, kept until they are back, and written back after the update, as\n"
    "restore does; the version and reserved bytes are the new file's. An upload\n"
    "that did not finish leaves them kept: the same upload run again writes them\n"
    "back. --file-settings takes the update file's settings instead.\n"
    "--keep-settings also saves a copy to a new file first:\n"
    "lumo-settings-DEVICEID-PORT-TIME.json in the current folder (-2, -3 ... added\n"
    "where that name is taken); --keep-settings=FILE.json names it. --dry-run tells\n"
    "what an upload would do without touching the controller. Program records\n"
    "that share a write block go in one packet, never more than one block;\n"
    "--record-by-record sends one record a packet, as the window does with a\n"
    "controller that tells no packet size.\n"
    "Every upload that reached the controller, and every file refused, is\n"
    "recorded in the history ('lumo-cli history'), unless --no-history is given\n"
    "or LUMO_NO_HISTORY=1 is set.\n"
    "Several ports, or all (every port where a controller answers), update their\n"
    "controllers at the same time, each with a lumo-cli of its own: the file is\n"
    "checked once before any is touched, one controller's failure never stops\n"
    "the others, and a table ends it (port, device, software before and after,\n"
    "outcome, the next step for each that failed); --json gives one object a\n"
    "port. Exit status 0 only when every one succeeded, 5 otherwise.";

// The options that change what an upload does, in the order given, for the
// command that runs it again; --json, which only changes how it is told, and
// --dry-run, which sends nothing, aside.
Args optionsGiven(const CLI::App& app, const UploadFlags& flags) {
    Args options;
    for (const CLI::Option* option : app.parse_order()) {
        std::string given = option->get_name();
        if (given != "--keep-settings" && given != "--file-settings" &&
            given != "--record-by-record") {
            continue;
        }
        if (given == "--keep-settings" && !flags.settings_file.empty()) {
            given += "=" + flags.settings_file;
        }
        if (std::find(options.begin(), options.end(), given) == options.end()) {
            options.push_back(given);
        }
    }
    return options;
}

}  // namespace

Command uploadCommand(CLI::App& line) {
    auto given = std::make_shared<UploadFlags>();
    CLI::App* app = declareCommand(line, "upload", kUploadHelp, *given);
    // Its value only after "=": a word after it is the port or the file.
    const CLI::Option* keep = app->add_flag("--keep-settings{}", given->settings_file);
    addFlag(*app, "--file-settings", given->file_settings);
    addFlag(*app, "--record-by-record", given->record_by_record);
    addFlag(*app, "--dry-run", given->dry_run);
    return {.app = app,
            .usage = kUploadUsage,
            .given = given,
            .run =
                [given, keep, app](CliContext& c) {
                    given->keep_copy = keep->count() > 0;
                    given->options = optionsGiven(*app, *given);
                    return upload(*given, c);
                },
            .changes_controller = [given] { return !given->dry_run; },
            .needs_value = {{"--keep-settings",
                             "--keep-settings= needs the name of the file to keep them in"}}};
}

}  // namespace lumo::cli
