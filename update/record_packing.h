// Fewer round trips: consecutive program-memory data records packed into
// WriteFlash packets of whole write blocks, as many as the controller takes
// in one packet.
#pragma once

#include <cstdint>
#include <vector>

#include "device/frames.h"
#include "update/hex_record.h"
#include "update/upload_step.h"

namespace lumo {

// What the bootloader tells in its ReadInfo reply about the writes it takes.
struct WriteGeometry {
    unsigned block = 0;           // the write block: bytes programmed at once
    unsigned largest_packet = 0;  // the longest packet taken, its 10-byte header counted

    // Data bytes of one packet: whole blocks within both the largest packet
    // and the 245 data bytes a packet holds. 0 when the controller tells
    // nothing to pack by: no largest packet, none longer than a header and
    // one block, or a block that is no power of two up to 256.
    unsigned packetLimit() const;
    bool allowsPacking() const { return packetLimit() > 0; }
};

// The write block and the largest packet of the controller's ReadInfo reply.
WriteGeometry writeGeometry(const InfoReply& info);

// The upload's steps for a file's records as its plan decoded them
// (UploadPlan::records): every run of contiguous program data (address bits
// 16-31 zero) becomes packets that each end at the run's end or at a write
// block boundary, at most packetLimit() bytes long; a run is also cut at
// 0x1000, where the bootloader's area ends. Every other record is a step of
// its own, in its place, and ends the run before it. A packet stands for the
// lines whose last byte it carries, so that the steps' lines add up to the
// file's. Record by record, one step a line, when the geometry allows no
// packing (WriteGeometry{}: no packet size).
std::vector<UploadStep> packRecords(const std::vector<HexRecord>& records,
                                    const WriteGeometry& geometry);

}  // namespace lumo
