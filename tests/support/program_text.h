// Update file text made up for tests: data record lines, and programs of
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo::test {

// The record line of a data record: ':' and upper-case hex with its checksum.
std::string dataRecordLine(std::uint16_t address, const std::vector<std::uint8_t>& data);

// `records` data records of 16 bytes each from 0x1000 on, the bytes of
// record r all r; a line each, with no settings block and no end record.
std::string programText(int records);

}  // namespace lumo::test
