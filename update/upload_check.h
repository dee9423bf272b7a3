// What an update file would do in an upload, read before anything is sent:
// the packets it makes, what the controller will not keep, and whether it
// may be uploaded at all (every record intact, no program data where the
// erase does not reach).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "update/update_file.h"

namespace lumo {

// EraseFlash clears 448 rows of 64 bytes from 0x1000: program memory from
// 0x1000 to 0x7FFF. Below lies the bootloader, which keeps its own area.
inline constexpr std::uint32_t kErasedStart = 0x1000;
inline constexpr std::uint32_t kErasedEnd = 0x1000 + 0x01C0 * 64;
// The settings block in the EEPROM.
inline constexpr std::uint32_t kSettingsStart = 0xF00010;
inline constexpr std::uint32_t kSettingsEnd = kSettingsStart + 12;

struct AddressTally {
    unsigned count = 0;
    std::uint32_t first = 0;  // lowest address
    std::uint32_t last = 0;   // highest address
    void add(std::uint32_t from, std::uint32_t to);  // to: the last byte
};

struct UploadPlan {
    std::size_t lines = 0;
    unsigned flash_packets = 0;
    unsigned eeprom_packets = 0;
    std::size_t flash_bytes = 0;
    std::size_t eeprom_bytes = 0;
    unsigned skipped_records = 0;     // data outside program memory and the EEPROM
    AddressTally bootloader_area;     // program records below 0x1000: refused by the bootloader
    AddressTally beyond_erase;        // program data from 0x8000 on: not erased
    bool writes_settings = false;     // EEPROM data over the settings block
    std::vector<std::size_t> bad_lines;         // records that fail their own checksum
    std::vector<std::size_t> stopping_lines;    // records the upload stops at ("Unexpected data")
    std::vector<std::size_t> data_bytes;        // data bytes each line sends, for progress
};

UploadPlan planUpload(const UpdateFile& file);

// Why the file must not be uploaded, or empty when it may be.
std::string uploadRefusal(const UploadPlan& plan);
std::string uploadRefusal(const UpdateFile& file);

}  // namespace lumo
