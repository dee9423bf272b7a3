#include "cli/upload_texts.h"

#include "update/upload_check.h"

namespace lumo::cli {

std::string failureText(const UploadFailure& failure) {
    const UploadReport::Tally& packets = failure.packets;
    switch (failure.severity) {
        case UploadSeverity::UnexpectedData:
            return "Unexpected data";
        case UploadSeverity::NotMatching:
            return failure.final_checksum
                       ? "Error: Checksum is not matching!"
                       : "Error: " + counted(packets.count, "block is", "blocks are") +
                             " not matching, the first at " + packetAddressText(packets.first);
        case UploadSeverity::Refused:
            return "Error: the controller refused " + counted(packets.count, "packet", "packets") +
                   ", the first at " + packetAddressText(packets.first);
        case UploadSeverity::SendFailed:
            return "Error: Failed to send data record";
        case UploadSeverity::Silent:
            return "Upload stopped: the controller stopped answering";
        case UploadSeverity::None:
            break;
    }
    return {};
}

}  // namespace lumo::cli
