// The controller's memory as a readable text: one line per run of up to 16
// non-erased bytes, "flash 001000 0102..." or "eeprom f00010 0502...", so a
// test can prove what an upload wrote.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "sim/controller_model.h"

namespace lumo::sim {

// Address to byte, for the bytes that are not erased (0xFF).
struct MemoryImage {
    std::map<std::uint32_t, std::uint8_t> flash;
    std::map<std::uint32_t, std::uint8_t> eeprom;

    bool operator==(const MemoryImage&) const = default;
};

MemoryImage imageOf(const ControllerModel& model);
void writeDump(std::ostream& out, const MemoryImage& image);

// Reads a dump back; false on a line it does not understand. Tests read
// what lumo-sim wrote.
bool readDump(std::istream& in, MemoryImage& image);

}  // namespace lumo::sim
