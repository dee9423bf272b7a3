// How an upload's steps go out from lumo-cli: the file's records packed as
// the controller takes them, or record by record, and the ticks that send
// them paced as the window's timer.
#pragma once

#include <deque>
#include <vector>

#include "cli/cli_support.h"
#include "cli/upload_progress.h"
#include "device/serial_port.h"
#include "update/hex_record.h"
#include "update/update_course.h"
#include "update/upload_engine.h"
#include "update/upload_step.h"

namespace lumo::cli {

// Says on the error stream that the upload goes record by record where the
// controller tells no packet size to pack by.
void noteRecordByRecord(const SerialPort& port, CliContext& c);

enum class TicksEnd { Finished, Stopped, Interrupted };

// Ticks paced as the window's timer: a tick starts 10 ms after the last one
// started, or at once when that one took longer. A stop signal ends the
// upload between two packets, never inside one.
TicksEnd runTicks(UpdateCourse& course, SerialPort& port, UploadProgress& progress, CliContext& c);

}  // namespace lumo::cli
