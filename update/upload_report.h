// What the controller's replies said about an upload: the packets refused,
// the blocks found differing, the writes sent again or never confirmed, the
// replies that never came and the final checksum; and each finding in a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    Tally refused;                 // packets not acknowledged with status 0x01
    Tally vectors;                 // vector records not sent: the bootloader keeps its own
    Tally mismatched;              // blocks found differing from the file, before writing again
    Tally written_again;           // writes sent again because they were not confirmed
    Tally unconfirmed;             // writes not confirmed even when written again
    unsigned missing_replies = 0;  // replies that never came
    Final final_check = Final::NotAsked;
};

// One line for each finding of the report, for the debug output; none when
// everything was written.
std::vector<std::string> describeReport(const UploadReport& report);
// The findings of refused packets and of blocks not matching, worded as the
// report's lines are, for every surface that names them.
std::string refusedText(const UploadReport::Tally& packets);
std::string mismatchText(const UploadReport::Tally& blocks);
std::string incompleteText(const UploadReport::Tally& writes);
std::string writtenAgainText(const UploadReport::Tally& writes);

}  // namespace lumo
