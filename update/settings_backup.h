// A backup of a controller's settings: its identity and its settings block,
// as JSON (fields by name, the speed in mph and km/h, the raw 12 bytes), and
// the block that a restore writes back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/bootloader.h"
#include "settings/settings_block.h"

namespace lumo {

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

// The backup of the controller on the port (its settings must have been
// read); `identity` as the window shows it.
Backup backupOf(const SerialPort& port, std::string identity);

// Writes the customer's choices of `wanted` (fobs, remote clicks, speed
// limit) into the controller's settings block as `held` has it, whose
// software version and reserved bytes stay the controller's, and confirms
// every byte in the read-back, which lands in `result`; `intended` is the
// block written.
SettingsWrite writeCustomersChoices(SerialPort& port, const SettingsFrame& held,
                                    const SettingsBlock& wanted, SettingsFrame& result,
                                    SettingsBlock& intended);

}  // namespace lumo
