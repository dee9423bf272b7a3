#include "cli/commands/set_command.h"

#include "cli/cli_support.h"
#include "cli/commands/get_command.h"
#include "device/bootloader.h"
#include "device/connect.h"
#include "settings/selection.h"
#include "settings/settings_edits.h"
#include "update/update_course.h"
#include "words/port_words.h"
#include "words/settings_words.h"

namespace lumo::cli {
namespace {

int set(const CommandWords& line, CliContext& c) {
    const auto& args = line.words;
    if (args.empty()) {
        return usageError(c, "set needs a port");
    }
    SettingsBlock check{};
    std::string error;
    const std::vector<std::string> edits(args.begin() + 1, args.end());
    if (!applyEdits(edits, check, error)) {
        return usageError(c, error);  // before any connection: nothing is written
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    if (const int stopped = stopBefore("the settings were written", c); stopped != 0) {
        return stopped;
    }
    SettingsFrame frame = port->settings();
    applyEdits(edits, frame.block, error);
    const SettingsBlock written = frame.block;
    switch (storeSettings(*port, frame)) {
        case SettingsWrite::Failed:
            errorMessage(c) << withLineFailure(
                "the controller did not take the new settings: try again", lineFailureText(*port));
            return exit_code::kRefused;
        case SettingsWrite::HoldsOther:
            errorMessage(c) << heldOtherwiseText(written, frame.block);
            return exit_code::kRefused;
        case SettingsWrite::Stored:
            break;
    }
    forgetKeptChoices(c.kept_choices, *port);  // the customer's own choice now
    reportSettings(frame.block, line.json, c);
    if (const std::string note = speedRoundingNote(edits); !note.empty() && !line.json) {
        c.out << note << '\n';
    }
    return exit_code::kOk;
}

}  // namespace

Command setCommand(CLI::App& line) {
    auto given = std::make_shared<CommandWords>();
    CLI::App* app = declareCommand(
        line, "set",
        "Writes the given settings to the controller, reads them back and shows them.\n"
        "Fob modes: 1 One Touch - Normal, 2 Disable One Touch (OEM limits),\n"
        "3 One Touch - Reverse, 4 Valet Mode - disable roof operation.\n"
        "Speed: " +
            speedRange() + " (km/h with the kmh suffix).",
        *given);
    const std::string modes = "1.." + std::to_string(kFobModes);
    return {app,
            "set PORT [--json] fob1=" + modes + " fob2=" + modes +
                " open=disable|2|3 close=disable|2|3 speed=N[mph|kmh]",
            given, [given](CliContext& c) { return set(*given, c); }, always};
}

}  // namespace lumo::cli
