// What a HEX file must leave in the controller, read independently of the
// tool: data records in program memory (address bits 16-31 zero) from 0x1000
// on, since the bootloader keeps the area below for itself, and in the EEPROM
// region (0x00F0xxxx), each record's checksum verified.
#pragma once

#include <string>

#include "sim/memory_dump.h"

namespace lumo::test {

sim::MemoryImage expectedImage(const std::string& hex_path);

}  // namespace lumo::test
