// What the controller's replies said about an upload: the packets refused,
// the blocks found differing, the writes sent again or never confirmed, the
// replies that never came and the final checksum.
#pragma once

#include <cstdint>

namespace lumo {

// What the controller's replies said about an upload.
struct UploadReport {
    struct Tally {
        unsigned count = 0;
        std::uint32_t first = 0;  // the device address of the first
        void add(std::uint32_t address);
        bool operator==(const Tally&) const = default;
    };
    enum class Final { NotAsked, Matching, NotMatching, NoReply, Skipped };

    Tally refused;        // packets not acknowledged with status 0x01
    Tally vectors;        // vector records not sent: the bootloader keeps its own
    Tally mismatched;     // blocks found differing from the file, before writing again
    Tally written_again;  // writes sent again because they were not confirmed
    Tally unconfirmed;    // writes not confirmed even when written again
    // Of those, the writes the controller held otherwise in the same way
    // before and after they were written again: lost by the controller, so
    // that writing again cannot mend them; not the line's doing.
    Tally lost_alike;
    // Writes confirmed only once written again: the line had lost them.
    Tally recovered;
    // Of the writes never confirmed, those not sent again: the controller
    // stopped answering before they could be.
    Tally not_written_again;
    unsigned missing_replies = 0;  // replies that never came
    Final final_check = Final::NotAsked;
};

}  // namespace lumo
