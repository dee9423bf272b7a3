// The customer's settings kept across an update (upload --keep-settings):
// saved to a new file before the erase, written back after the
// reconnection.
#pragma once

#include <optional>
#include <string>

#include "update/settings_backup.h"
#include "cli/cli_support.h"
#include "cli/upload_run.h"
#include "device/serial_port.h"
#include "update/upload_check.h"

namespace lumo::cli {

// The settings saved to a new file, whole and on the disk, before the
// erase: the file `named`, or else one named by the device id, the port and
// the time, the next free number added where that name is taken. False when
// they could not be, after saying so and recording it: nothing is erased.
bool saveSettings(const SerialPort& port, const std::string& named, bool json, UploadRun& run,
                  std::optional<Backup>& saved, CliContext& c);

// After the reconnection: the saved settings written back as the controller
// held them; without saved settings, the notice that the file's replaced them.
void keepSettings(SerialPort* port, const std::optional<Backup>& saved, const UploadPlan& plan,
                  bool json, UploadRun& run, CliContext& c);

}  // namespace lumo::cli
