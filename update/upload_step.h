// What the upload does for one entry of its queue, read from a record line
// or made by packing several: send a packet of data to an address, nothing,
// or stop at a record it cannot send.
#pragma once

#include <cstdint>
#include <vector>

#include "update/hex_record.h"

namespace lumo {

struct UploadStep {
    enum class Kind {
        Packet,      // data bytes for an address: sent unless the address is outside
                     // program memory and the EEPROM, or the bootloader's vectors
        Nothing,     // an address record, the end of the file
        Unexpected,  // a record the upload cannot send
    };

    Kind kind = Kind::Nothing;
    std::uint32_t address = 0;       // where the data lands
    std::vector<std::uint8_t> data;  // at most FlashPacket::kMaxData bytes
    int lines = 1;                   // the file's record lines it stands for

    bool operator==(const UploadStep&) const = default;
};

// The step of one record read.
UploadStep stepOf(const HexRecord& record);

}  // namespace lumo
