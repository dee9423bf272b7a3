// The system menu's settings files: "Save settings..." writes the
// controller's settings as lumo-cli's backup does, "Restore settings..."
// writes a backup's customer's choices back as lumo-cli's restore does, with
// its checks; "Use the update file's settings" is a choice for the next
// upload. Each says in the status line what it did, or why not.
#include "app/settings_backup_dialogs.h"

#include <filesystem>

#include "app/main_window.h"
#include "device/bootloader.h"
#include "platform/list_items.h"
#include "settings/settings_difference.h"
#include "update/settings_backup.h"
#include "words/file_words.h"
#include "words/identity_words.h"
#include "words/port_words.h"
#include "words/settings_words.h"

namespace lumo {

using namespace main_ids;
using namespace window_text;

namespace {

FileQuestion settingsQuestion(const char* title) {
    return {title, kSettingsFilter, "*.json", "json", {}};
}

// The path a file dialog gave, in UTF-8, as the system's file calls take it.
std::filesystem::path filePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

FileQuestion saveSettingsQuestion(const std::string& device_id) {
    FileQuestion question = settingsQuestion(kSaveSettingsTitle);
    question.suggested_name = "lumo-settings-" + device_id + ".json";
    return question;
}

FileQuestion restoreSettingsQuestion() {
    return settingsQuestion(kRestoreSettingsTitle);
}

ShownText settingsSavedText(const std::string& path, const std::string& identity) {
    return shortened("Settings saved to " + shownFileName(path),
                     "The settings of " + identity + " were saved to " + path);
}

ShownText settingsNotReadForSavingText(const std::string& line_failure) {
    return withLineFailure(
        ShownText{
            "Not saved: the settings could not be read",
            "Not saved: the controller's settings could not be read; nothing was written: try "
            "again"},
        line_failure);
}

ShownText settingsNotSavedText(const std::string& error) {
    return {"The settings could not be saved", "The settings could not be saved: " + error};
}

ShownText backupUnreadableText(const std::string& path, const InputProblem& problem) {
    const bool unreadable = problem.kind == InputProblem::Kind::CannotBeRead;
    return shortened("Not restored: " + shownFileName(path) + " " +
                         (unreadable ? "cannot be read" : "is " + inputProblemText(problem)),
                     inputRefusal(path, problem, "a backup") + "; nothing was written");
}

ShownText backupRefusedText(const std::string& path, const std::string& error, bool not_backup) {
    return {"Not restored: " + shownFileName(path) +
                (not_backup ? " is not a backup" : " holds a setting out of range"),
            path + " cannot be restored: " + error + "; nothing was written"};
}

std::string otherDeviceQuestion(const std::string& path, const std::string& made_on,
                                const std::string& here) {
    return shownFileName(path) + " was made on a controller with device id " + made_on +
           ", this one has " + here + ".\n\nRestore its settings to this controller all the same?";
}

ShownText otherDeviceRefusedText(const std::string& path, const std::string& made_on,
                                 const std::string& here) {
    return {"Not restored: the backup is of device id " + made_on,
            path + " was made on a controller with device id " + made_on + ", this one has " +
                here + ": nothing was written"};
}

ShownText settingsRestoredText(const std::string& path) {
    return shortened("Settings restored from " + shownFileName(path),
                     "The settings from " + path + " were written to the controller and read back");
}

ShownText settingsNotRestoredText(const std::string& path, const std::string& line_failure) {
    return withLineFailure(
        ShownText{"The settings could not be restored",
                  "The controller did not take the settings from " + path + ": try again"},
        line_failure);
}

// The entries go beside About; the settings files only where the host gives
// the window its file dialogs and a way to write files.
void ROviderevidIri::addSettingsMenuEntries() {
    surface().appendSystemMenuSeparator();
    if (m_services.file_dialogs != nullptr && m_services.files != nullptr) {
        surface().appendSystemMenuItem(IDM_SAVE_SETTINGS, kSaveSettingsEntry);
        surface().appendSystemMenuItem(IDM_RESTORE_SETTINGS, kRestoreSettingsEntry);
        enableSettingsFiles(false);
    }
    surface().appendSystemMenuItem(IDM_USE_FILE_SETTINGS, kUseFileSettingsEntry);
    surface().checkSystemMenuItem(IDM_USE_FILE_SETTINGS, m_use_file_settings);
}

void ROviderevidIri::enableSettingsFiles(bool enabled) {
    surface().enableSystemMenuItem(IDM_SAVE_SETTINGS, enabled);
    surface().enableSystemMenuItem(IDM_RESTORE_SETTINGS, enabled);
}

void ROviderevidIri::toggleUseFileSettings() {
    m_use_file_settings = !m_use_file_settings;
    surface().checkSystemMenuItem(IDM_USE_FILE_SETTINGS, m_use_file_settings);
}

// What is saved is what the controller holds now, read afresh: the panel
// then shows it too, also where an edit it shows did not reach the
// controller.
void ROviderevidIri::saveSettingsFile() {
    if (!m_data_port || m_upload_timer != 0 || m_services.file_dialogs == nullptr ||
        m_services.files == nullptr) {
        return;  // the entry is greyed out then
    }
    const std::string identity = identityText(*m_data_port);
    Backup backup = backupOf(*m_data_port, identity);
    const std::optional<ChosenFile> chosen =
        m_services.file_dialogs->askFileToSave(surface(), saveSettingsQuestion(backup.device_id));
    if (!chosen || !m_data_port) {
        return;
    }
    SettingsFrame held;
    if (readSettingsBlock(*m_data_port, held) != FixedReply::Answer) {
        showText(kStatusLine, settingsNotReadForSavingText(lineFailureText(*m_data_port)));
        return;
    }
    m_settings_frame = held;
    showSettings();
    backup.block = held.block;
    backup.raw = held.block;
    const std::string text = backupJson(backup);
    std::string error;
    // A name that was there as the dialog closed is one whose replacing the
    // person agreed to there; any other is never overwritten.
    const bool written = chosen->replaces ? m_services.files->replace(chosen->path, text, error)
                                          : m_services.files->createNew(chosen->path, text, error);
    showText(kStatusLine,
             written ? settingsSavedText(chosen->path, identity) : settingsNotSavedText(error));
}

void ROviderevidIri::restoreSettingsFile() {
    if (!m_data_port || m_upload_timer != 0 || m_services.file_dialogs == nullptr) {
        return;  // the entry is greyed out then
    }
    if (!m_data_port->settingsRead()) {
        // The controller's own bytes of the block are not known: a write
        // would store zeros for them.
        showText(kStatusLine, settingsUnreadText());
        return;
    }
    const std::optional<std::string> path =
        m_services.file_dialogs->askFileToOpen(surface(), restoreSettingsQuestion());
    SettingsBlock wanted{};
    if (!path || !m_data_port || !restorableBlock(*path, wanted)) {
        return;
    }
    writeRestoredSettings(*path, wanted);
}

bool ROviderevidIri::restorableBlock(const std::string& path, SettingsBlock& wanted) {
    std::string text;
    if (const InputProblem problem = readInputFile(filePath(path), kMaxBackupFileBytes, text)) {
        showText(kStatusLine, backupUnreadableText(path, problem));
        return false;
    }
    Backup saved;
    std::string error;
    if (!readBackup(text, saved, error)) {
        showText(kStatusLine, backupRefusedText(path, error, true));
        return false;
    }
    if (!restoredBlock(saved, wanted, error)) {
        showText(kStatusLine, backupRefusedText(path, error, false));
        return false;
    }
    // Hex digits in either case name the same device, as lumo-cli takes them.
    const std::string here = backupOf(*m_data_port, {}).device_id;
    if (!ListItems::equalIgnoringCase(here, saved.device_id) &&
        !surface().askYesNo(otherDeviceQuestion(path, saved.device_id, here))) {
        showText(kStatusLine, otherDeviceRefusedText(path, saved.device_id, here));
        return false;
    }
    return m_data_port != nullptr;
}

// The customer's choices go back into the block the controller holds, its
// own bytes kept, and the panel shows what it read back.
void ROviderevidIri::writeRestoredSettings(const std::string& path, const SettingsBlock& wanted) {
    SettingsFrame result;
    SettingsBlock intended;
    const SettingsWrite stored =
        writeCustomersChoices(*m_data_port, m_settings_frame, wanted, result, intended);
    if (stored == SettingsWrite::Failed) {
        showText(kStatusLine, settingsNotRestoredText(path, lineFailureText(*m_data_port)));
        return;
    }
    m_settings_frame = result;
    showSettings();
    showText(kStatusLine,
             stored == SettingsWrite::Stored
                 ? settingsRestoredText(path)
                 : settingsHeldOtherwiseText(settingsDifferences(intended, result.block)));
}

}  // namespace lumo
