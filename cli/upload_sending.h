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
#include "update/upload_engine.h"
#include "update/upload_step.h"

namespace lumo::cli {

// The file's records, as its plan decoded them, as they go out: program
// data in packets of whole write blocks, as large as the controller said it
// takes; record by record, as the window sends it to a controller that tells
// no packet size, when asked so or when the controller said nothing to pack
// by (and then says so).
std::vector<UploadStep> stepsToSend(const std::vector<HexRecord>& records, const SerialPort& port,
                                    bool record_by_record, CliContext& c);

enum class TicksEnd { Finished, Stopped, Interrupted };

// Ticks paced as the window's timer: a tick starts 10 ms after the last one
// started, or at once when that one took longer. A stop signal ends the
// upload between two packets, never inside one.
TicksEnd runTicks(UploadEngine& engine, SerialPort& port, std::deque<UploadStep>& queue,
                  int& line_counter, UploadProgress& progress, CliContext& c);

}  // namespace lumo::cli
