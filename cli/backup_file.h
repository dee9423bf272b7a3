// A backup of a controller's settings: its identity and its settings block,
// as JSON (fields by name, the speed in mph and km/h, the raw 12 bytes), and
// the edits that write a backup back with the rules of "lumo-cli set".
#pragma once

#include <string>
#include <vector>

#include "settings/settings_block.h"

namespace lumo::cli {

struct Backup {
    std::string bootloader;  // "0102"
    std::string device_id;   // "0A55"
    std::string identity;    // as the window shows it
    SettingsBlock block{};
};

std::string backupJson(const Backup& backup);

// Reads a backup made by backupJson; false with the reason in `error` for
// text that is not JSON, not a backup, has unknown fields or fields of the
// wrong kind, or holds values no controller takes.
bool readBackup(const std::string& text, Backup& backup, std::string& error);

// The fob, remote and speed edits that bring a controller's settings to
// the backup's. A remote group with no choice in the backup is left out.
std::vector<std::string> restoreEdits(const SettingsBlock& block);

}  // namespace lumo::cli
