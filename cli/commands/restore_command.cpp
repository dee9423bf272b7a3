/*
 * Puts the customer's choices from a backup file back into a controller and confirms them by
 * reading the block again. restore() goes from the harmless checks to the write: the file is read
 * and judged before the port is opened, then the device ids are compared, then a pending stop is
 * honoured, and only then does writeBack change anything. Each refusal up to that point returns
 * with the controller's settings unwritten.
 */
#include "cli/commands/restore_command.h"

#include "cli/printable_text.h"
#include "device/connect.h"
#include "platform/list_items.h"
#include "settings/customer_choices.h"
#include "settings/settings_difference.h"
#include "update/input_file.h"
#include "update/settings_report.h"
#include "update/update_course.h"
#include "words/port_words.h"
#include "words/settings_words.h"

namespace lumo::cli {
namespace {

// The text of a file that may be a backup: a regular file of at most 1 MiB.
bool readBackupText(const std::string& path, std::string& text, std::string& error) {
    // A problem converts to true, so the body runs when reading failed; it turns the problem into
    // a sentence that names the path.
    if (const InputProblem problem = readInputFile(path, kMaxBackupFileBytes, text)) {
        error = inputRefusal(path, problem, "a backup");
        return false;
    }
    return true;
}

struct RestoreLine : CommandWords {
    bool force = false;
};

// Writes the customer's choices of `wanted` (fobs, remote clicks, speed
// limit) into the controller's settings block, whose software version and
// reserved bytes stay the controller's, and confirms every byte in the
// read-back, which lands in `result`. False with the reason in `error`.
bool writeBack(SerialPort& port, const SettingsBlock& wanted, SettingsFrame& result,
               std::string& error) {
    SettingsBlock intended;
    SettingsFrame read_back;
    // The merge starts from port.settings(), so the settings must have been read on this
    // connection. `intended` receives the block that was meant to be stored, `read_back` the one
    // the controller then returned.
    const SettingsWrite stored =
        writeCustomersChoices(port, port.settings(), wanted, read_back, intended);
    if (stored == SettingsWrite::Failed) {
        error = "the controller did not take the settings";
        return false;
    }
    // Handed over before the comparison is judged, so the caller gets what the controller really
    // holds even when false is returned for other bytes. When the write itself failed, `result` is
    // left untouched.
    result = read_back;
    if (stored == SettingsWrite::HoldsOther) {
        error = heldOtherwiseText(intended, read_back.block);
        return false;
    }
    return true;
}

int restore(const RestoreLine& line, CliContext& c) {
    const Args& args = line.words;
    const bool force = line.force;
    const bool json = line.json;
    if (args.size() != 2) {
        return usageError(c, "restore takes a port and a backup file");
    }
    std::string text;
    Backup saved;
    SettingsBlock wanted{};
    std::string error;
    if (!readBackupText(args[1], text, error)) {
        errorMessage(c) << error << "; nothing was written";
        return exit_code::kUsage;
    }
    // The order matters: readBackup fills `saved`, and restoredBlock derives `wanted` from it. The
    // || skips the second step when the first fails, so `error` keeps the first reason.
    if (!readBackup(text, saved, error) || !restoredBlock(saved, wanted, error)) {
        errorMessage(c) << args[1] << " cannot be restored: " << error << "; nothing was written";
        return exit_code::kUsage;
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    // The device id is known only once connected, so this check cannot join those above. A backup
    // from 0A55 is refused on a controller that answers 0B10 with status 2, unless --force is
    // given.
    const Backup here = backupOf(*port);
    // Hex digits in either case name the same device, as history --device takes them.
    if (!ListItems::equalIgnoringCase(here.device_id, saved.device_id) && !force) {
        errorMessage(c) << args[1] << " was made on a controller with device id " << saved.device_id
                        << ", this one has " << here.device_id
                        << ": nothing was written (--force restores it all the same)";
        return exit_code::kUsage;
    }
    // The last point at which a stop signal ends the run with nothing written; from here on
    // restore() goes through the write and its read-back without asking again.
    if (const int stopped = stopBefore("the settings were written", c); stopped != 0) {
        return stopped;
    }
    SettingsFrame result;
    if (!writeBack(*port, wanted, result, error)) {
        // Both ways writeBack can fail end here with status 4. Returning now also keeps the stored
        // choices, since they are forgotten only after a confirmed write.
        errorMessage(c) << withLineFailure(error + ": try again", lineFailureText(*port));
        return exit_code::kRefused;
    }
    forgetKeptChoices(c.kept_choices, *port);  // the customer's choices are back
    if (json) {
        writeJson(c, settingsJson(result.block));
    } else {
        c.out << "Restored from " << printable(args[1]) << ":\n" << settingsText(result.block);
    }
    return exit_code::kOk;
}

}  // namespace

Command restoreCommand(CLI::App& line) {
    auto given = std::make_shared<RestoreLine>();
    CLI::App* app =
        declareCommand(line, "restore",
                       "Writes the fobs, remote clicks and speed limit of a backup back and reads\n"
                       "the settings back; the software version and the reserved bytes stay the\n"
                       "controller's. Values as the controller held them go back whatever they\n"
                       "are; a value changed in the file keeps the rules of 'set'. A backup of a\n"
                       "controller with another device id is refused unless --force is given.\n"
                       "--json prints the settings read back as one JSON object.",
                       *given);
    addFlag(*app, "--force", given->force);
    // `always` marks each run as one that changes the controller, so the runner treats even a
    // restore that is refused early as such a command.
    return {app, "restore PORT FILE.json [--force] [--json]", given,
            [given](CliContext& c) { return restore(*given, c); }, always};
}

}  // namespace lumo::cli
