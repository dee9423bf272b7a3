// Fewer round trips: consecutive program-memory data records packed into
// WriteFlash packets, each within one write block of the controller.
#pragma once

#include <cstdint>
#include <vector>

#include "device/controller_identity.h"
#include "update/hex_record.h"
#include "update/upload_step.h"

namespace lumo {

// What the bootloader tells in its ReadInfo reply about the writes it takes.
struct WriteGeometry {
    unsigned block = 0;           // the write block: bytes programmed at once
    unsigned largest_packet = 0;  // the longest packet taken, its 10-byte header counted

    // The write block that every packet keeps within: the one told, or 64
    // where the told one is no power of two up to 256. Some builds of the
    // bootloader hold no more than one block and its header in their receive
    // buffer, and commit a block one byte early when a packet crosses into
    // the next, whatever their largest packet says: no packet ever holds
    // more than one block or crosses a block's end.
    unsigned writeBlock() const;
    // Data bytes of one packet: one write block, fewer where the largest
    // packet told is shorter, and at most the 245 data bytes a packet holds.
    unsigned packetLimit() const;
    // Whether records that share a block go in one packet: the controller
    // tells a largest packet with room for data. Otherwise record by record.
    bool allowsPacking() const;
};

// The write block and the largest packet of the controller's ReadInfo reply.
WriteGeometry writeGeometry(const ControllerIdentity& identity);
// What the Lumo Controller tells: 64-byte write blocks, packets of 256 bytes.
inline constexpr WriteGeometry kLumoControllerGeometry{64, 256};

// The upload's steps for a file's records as its plan decoded them
// (UploadPlan::records). Program data (address bits 16-31 zero) and EEPROM
// data go out in packets that never cross a write block's end and hold at
// most packetLimit() bytes: a record that crosses a block is cut there. Where
// the geometry allows packing, contiguous program records that share a block
// go in one packet; otherwise, and for EEPROM data always, each record goes
// alone. Every other record is a step of its own, in its place. A packet
// stands for the lines whose last byte it carries, so that the steps' lines
// add up to the file's. Record by record: WriteGeometry{} (no packet size).
std::vector<UploadStep> packRecords(const std::vector<HexRecord>& records,
                                    const WriteGeometry& geometry);

// The packets an upload of these steps sends: to program memory and to the
// EEPROM (the vectors and other regions are not sent).
struct PacketCount {
    unsigned flash = 0;
    unsigned eeprom = 0;
};
PacketCount countPackets(const std::vector<UploadStep>& steps);

}  // namespace lumo
