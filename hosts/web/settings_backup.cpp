/*
 * Saves the settings of a controller on a port as backup text and writes such text back, on
 * requests the page sends as JSON. The port object lives for one operation only. A restore goes in
 * a fixed order: the text is read and turned into a settings block before the port is opened, then
 * the device ids are compared, and the write comes last. A failure travels back as a sentence in
 * the answer's message, with ok left false.
 */
#include "hosts/web/settings_backup.h"

#include <nlohmann/json.hpp>

#include "device/connect.h"
#include "platform/list_items.h"
#include "settings/settings_difference.h"
#include "update/settings_backup.h"
#include "words/identity_words.h"
#include "words/port_words.h"
#include "words/settings_words.h"

namespace lumo {

namespace {

// What 'lumo-cli backup' saves of a controller.
Backup backupOf(const SerialPort& port) {
    return lumo::backupOf(port, identityText(port));
}

// The customer's choices of `wanted` written, as 'lumo-cli restore' writes
// them; the reason where the controller did not take them or holds others.
bool writeBack(SerialPort& port, const SettingsBlock& wanted, std::string& error) {
    SettingsFrame result;
    SettingsBlock intended;
    // The controller's current settings go in beside the wanted ones; `intended` and `result` are
    // what the HoldsOther branch compares to tell the user what differs.
    const SettingsWrite stored =
        writeCustomersChoices(port, port.settings(), wanted, result, intended);
    if (stored == SettingsWrite::Failed) {
        error = withLineFailure("the controller did not take the settings: try again",
                                lineFailureText(port));
        return false;
    }
    if (stored == SettingsWrite::HoldsOther) {
        error = heldOtherwiseText(intended, result.block);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SerialPort> SettingsBackups::connect(const std::string& port_item,
                                                     std::string& why) {
    const PortId id = m_naming.portFor(port_item);
    LineFailure failure;
    auto port = connectDevice(id, m_device, &failure);
    if (const std::string advice = portAdvice(port_item, failure); !advice.empty()) {
        why = advice;
        if (failure.open == OpenFailure::Busy) {
            why += " (the window holds the port it is connected to: Disconnect there first)";
        }
    } else if (!port) {
        why = "no controller found on " + port_item + ": check the cable and try again";
    } else if (!port->settingsRead()) {
        why = "the controller on " + port_item + " did not send its settings: try again";
        // Dropped because the callers test only the pointer: a port kept here would pass as one
        // whose settings were read.
        port.reset();
    }
    return port;
}

BackupAnswer SettingsBackups::backup(const std::string& port_item) {
    BackupAnswer answer;
    const auto port = connect(port_item, answer.message);
    if (!port) {
        return answer;
    }
    const Backup saved = backupOf(*port);
    answer.ok = true;
    answer.text = backupJson(saved);
    answer.file = "lumo-settings-" + saved.device_id + ".json";
    answer.message = "Saved the settings of " + identityText(*port) + " to " + answer.file;
    return answer;
}

BackupAnswer SettingsBackups::restore(const std::string& port_item,
                                      const std::string& backup_text) {
    BackupAnswer answer;
    Backup saved;
    SettingsBlock wanted{};
    std::string error;
    // The order of the two calls matters: restoredBlock works on `saved`, which readBackup has to
    // fill first. `error` comes from whichever of them failed.
    if (!readBackup(backup_text, saved, error) || !restoredBlock(saved, wanted, error)) {
        answer.message = "the file cannot be restored: " + error + "; nothing was written";
        return answer;
    }
    const auto port = connect(port_item, answer.message);
    if (!port) {
        return answer;
    }
    const Backup here = backupOf(*port);
    // Ids that differ only in letter case count as the same controller, so a backup holding ab12
    // may go to AB12.
    if (!ListItems::equalIgnoringCase(here.device_id, saved.device_id)) {
        answer.message = "the backup was made on a controller with device id " + saved.device_id +
                         ", this one has " + here.device_id + ": nothing was written";
        return answer;
    }
    if (!writeBack(*port, wanted, error)) {
        answer.message = error;
        return answer;
    }
    answer.ok = true;
    answer.message = "Restored the settings of " + identityText(*port);
    return answer;
}

std::string SettingsBackups::answer(const std::string& what, const std::string& request) {
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object; the port and the backup text are then taken as empty strings.
    const auto asked = nlohmann::json::parse(request, nullptr, false);
    const std::string port = asked.is_object() ? asked.value("port", std::string()) : "";
    BackupAnswer answer;
    if (what == "backup") {
        answer = backup(port);
    } else {
        // Every `what` other than "backup" is handled as a restore.
        answer = restore(port, asked.is_object() ? asked.value("backup", std::string()) : "");
    }
    return nlohmann::json{{"ok", answer.ok},
                          {"message", answer.message},
                          {"file", answer.file},
                          {"text", answer.text}}
        .dump();
}

}  // namespace lumo
