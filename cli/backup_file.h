// A backup of a controller's settings: its identity and its settings block,
// as JSON (fields by name, the speed in mph and km/h, the raw 12 bytes), and
// the block that a restore writes back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/settings_block.h"

namespace lumo::cli {

struct Backup {
    std::string bootloader;  // "0102"
    std::string device_id;   // "0A55"
    std::string identity;    // as the window shows it
    SettingsBlock block{};   // the fields by name
    // The 12 bytes as the controller held them when the backup was made,
    // where the file has them.
    std::optional<SettingsBlock> raw;
};

std::string backupJson(const Backup& backup);

// Reads a backup made by backupJson; false with the reason in `error` for
// text that is not JSON, not a backup, has a key twice, unknown fields or
// fields of the wrong kind.
bool readBackup(const std::string& text, Backup& backup, std::string& error);

// The settings block a restore writes: every field as the file holds it.
// A field equal to the raw byte is a value the controller held and goes
// back whatever it is; a field changed in the file must keep the rules of
// "lumo-cli set", else false with the reason in `error`. The caller puts the
// controller's own software version into the block.
bool restoredBlock(const Backup& backup, SettingsBlock& block, std::string& error);

}  // namespace lumo::cli
