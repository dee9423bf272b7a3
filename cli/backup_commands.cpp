#include "cli/backup_commands.h"

#include <fstream>
#include <sstream>

#include "cli/printable_text.h"
#include "device/connect.h"
#include "os/posix/new_file.h"
#include "platform/list_items.h"
#include "settings/customer_choices.h"
#include "settings/settings_difference.h"
#include "update/input_file.h"
#include "update/settings_report.h"
#include "update/update_course.h"
#include "words/identity_words.h"
#include "words/port_words.h"
#include "words/settings_words.h"

namespace lumo::cli {
namespace {

// The text of a file that may be a backup: a regular file of at most 1 MiB.
bool readBackupText(const std::string& path, std::string& text, std::string& error) {
    if (const InputProblem problem = readInputFile(path, kMaxBackupFileBytes, text)) {
        error = inputRefusal(path, problem, "a backup");
        return false;
    }
    return true;
}

}  // namespace

Backup backupOf(const SerialPort& port) {
    return lumo::backupOf(port, identityText(port));
}

bool writeBack(SerialPort& port, const SettingsBlock& wanted, SettingsFrame& result,
               std::string& error) {
    SettingsBlock intended;
    SettingsFrame read_back;
    const SettingsWrite stored =
        writeCustomersChoices(port, port.settings(), wanted, read_back, intended);
    if (stored == SettingsWrite::Failed) {
        error = "the controller did not take the settings";
        return false;
    }
    result = read_back;
    if (stored == SettingsWrite::HoldsOther) {
        error = heldOtherwiseText(intended, read_back.block);
        return false;
    }
    return true;
}

int backup(const Args& given, CliContext& c) {
    Args args = given;
    const bool json = takeFlag(args, "--json");
    if (args.size() != 2) {
        return usageError(c, "backup takes a port and a file name");
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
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

int restore(const Args& given, CliContext& c) {
    Args args = given;
    const bool force = takeFlag(args, "--force");
    const bool json = takeFlag(args, "--json");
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
    if (!readBackup(text, saved, error) || !restoredBlock(saved, wanted, error)) {
        errorMessage(c) << args[1] << " cannot be restored: " << error << "; nothing was written";
        return exit_code::kUsage;
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    const Backup here = backupOf(*port);
    // Hex digits in either case name the same device, as history --device takes them.
    if (!ListItems::equalIgnoringCase(here.device_id, saved.device_id) && !force) {
        errorMessage(c) << args[1] << " was made on a controller with device id " << saved.device_id
                        << ", this one has " << here.device_id
                        << ": nothing was written (--force restores it all the same)";
        return exit_code::kUsage;
    }
    if (const int stopped = stopBefore("the settings were written", c); stopped != 0) {
        return stopped;
    }
    SettingsFrame result;
    if (!writeBack(*port, wanted, result, error)) {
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

}  // namespace lumo::cli
