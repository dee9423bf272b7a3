// Fewer round trips for lumo-cli: consecutive program-memory data records
// packed into WriteFlash packets of whole write blocks, as many as the
// controller takes in one packet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

// What the controller's ReadInfo reply says about its writes.
struct WriteGeometry {
    unsigned block = 0;       // bytes the controller writes at once (byte 13 of the reply)
    unsigned max_packet = 0;  // data bytes it takes in one packet (byte 14)

    // Whole blocks that fit a packet and the 245 data bytes a packet holds.
    unsigned packetLimit() const;
    bool allowsPacking() const { return packetLimit() > 0; }
};

// The record lines with every run of contiguous program data (address bits
// 16-31 zero) rewritten as data records that each end at the run's end or
// at a write block boundary, at most packetLimit() bytes long; a run is also
// cut at 0x1000, where the bootloader's area ends. Every other line stays as
// it is and where it is, and ends the run before it.
std::vector<std::string> packRecords(const std::vector<std::string>& lines,
                                     const WriteGeometry& geometry);

}  // namespace lumo
