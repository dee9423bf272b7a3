// What is checked in an update file before the controller is erased: every
// record intact, and no program data where the erase does not reach.
#pragma once

#include <cstdint>
#include <string>

#include "update/update_file.h"

namespace lumo {

// EraseFlash clears 448 rows of 64 bytes from 0x1000: program memory from
// 0x1000 to 0x7FFF. Below lies the bootloader, which keeps its own area.
inline constexpr std::uint32_t kErasedStart = 0x1000;
inline constexpr std::uint32_t kErasedEnd = 0x1000 + 0x01C0 * 64;

// Why the file must not be uploaded, or empty when it may be.
std::string uploadRefusal(const UpdateFile& file);

}  // namespace lumo
