// Record lines as an upload takes them: decoded once by the file's plan,
// then made steps by packing, as the window and lumo-cli do.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "update/hex_record.h"
#include "update/upload_step.h"

namespace lumo::test {

// The lines decoded as the plan decodes a file's lines.
std::vector<HexRecord> decodedRecords(const std::vector<std::string>& lines);

// The queue of an upload record by record: packing with no packet size, one
// step a line.
std::deque<UploadStep> recordByRecord(const std::vector<std::string>& lines);

}  // namespace lumo::test
