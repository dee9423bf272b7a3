// The window's settings files: the system menu's entries that save the
// controller's settings to a backup and restore them from one, in the format
// and with the checks of lumo-cli's backup and restore, and the entry that
// lets an upload write the update file's settings. The texts they show.
#pragma once

#include <string>

#include "app/window_texts.h"
#include "platform/file_dialogs.h"
#include "update/input_file.h"

namespace lumo {

namespace window_text {
inline constexpr const char* kSaveSettingsEntry = "Sa&ve settings...";
inline constexpr const char* kRestoreSettingsEntry = "Res&tore settings...";
inline constexpr const char* kUseFileSettingsEntry = "&Use the update file's settings";
inline constexpr const char* kSaveSettingsTitle = "Save settings";
inline constexpr const char* kRestoreSettingsTitle = "Restore settings";
inline constexpr const char* kSettingsFilter = "Settings backup (*.json)";
}  // namespace window_text

// What the file dialogs ask: a backup's name, offered after the controller's
// device id ("lumo-settings-0A55.json"), and a backup to restore.
FileQuestion saveSettingsQuestion(const std::string& device_id);
FileQuestion restoreSettingsQuestion();

ShownText settingsSavedText(const std::string& path, const std::string& identity);
// The controller did not answer for its settings: nothing was saved.
ShownText settingsNotReadForSavingText(const std::string& line_failure);
// The backup could not be written (`error`: the path and the system's word).
ShownText settingsNotSavedText(const std::string& error);

// A file refused before anything was written: it could not be read whole as
// a file of at most 1 MiB.
ShownText backupUnreadableText(const std::string& path, const InputProblem& problem);
// The file is not a backup, or holds a field a restore may not write
// (`error` says which and why; `not_backup` tells the one from the other).
ShownText backupRefusedText(const std::string& path, const std::string& error, bool not_backup);
// The question before a backup of another controller is restored, and the
// answer No.
std::string otherDeviceQuestion(const std::string& path, const std::string& made_on,
                                const std::string& here);
ShownText otherDeviceRefusedText(const std::string& path, const std::string& made_on,
                                 const std::string& here);
ShownText settingsRestoredText(const std::string& path);
// The controller did not take the settings; `line_failure` tells how the
// port's line failed, where it did.
ShownText settingsNotRestoredText(const std::string& path, const std::string& line_failure);

}  // namespace lumo
