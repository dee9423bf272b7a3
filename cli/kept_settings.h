// The customer's settings across an upload as lumo-cli tells them: kept by
// default (the update course keeps them between runs), a copy saved with
// --keep-settings before the erase, and what became of them at the end.
#pragma once

#include <string>

#include "cli/cli_support.h"
#include "cli/upload_run.h"
#include "device/serial_port.h"
#include "update/update_course.h"
#include "update/upload_check.h"

namespace lumo::cli {

// The copy of the customer's settings asked for with --keep-settings, saved
// whole and on the disk before the erase: the file `named`, or else one
// named by the device id, the port and the time, the next free number added
// where that name is taken. A copy made by an earlier run that did not
// finish is that run's and stands. False when it could not be made, after
// saying so and recording it: nothing is erased.
bool saveSettings(const SerialPort& port, const ChoicesAcross& choices, const std::string& named,
                  bool json, UploadRun& run, CliContext& c);

// After the upload: what became of the customer's settings, from what the
// controller read back.
void tellChoices(const UpdateCourse& course, const UploadPlan& plan, bool json, UploadRun& run,
                 CliContext& c);

}  // namespace lumo::cli
