// The two questions about the controller's memory that change nothing:
// CalcChecksum of a program block and ReadEEData of EEPROM bytes. The
// upload asks them to confirm its writes, verify to compare a file.
#pragma once

#include <cstdint>
#include <optional>

#include "device/serial_port.h"

namespace lumo {

// The controller's sum of the `count` bytes of program memory from
// `address` (its low 16 bits); nothing when no reply answered the question.
std::optional<std::uint16_t> askBlockChecksum(SerialPort& port, std::uint32_t address,
                                              std::uint16_t count);

// The `count` EEPROM bytes from `address` (0xF000xx), held by the port until
// its next read; null when no reply answered the question.
const std::uint8_t* readEepromBytes(SerialPort& port, std::uint32_t address, std::uint16_t count);

}  // namespace lumo
