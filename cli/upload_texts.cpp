#include "cli/upload_texts.h"

#include "update/upload_check.h"

namespace lumo::cli {

std::string failureText(const UploadFailure& failure) {
    const UploadReport::Tally& packets = failure.packets;
    switch (failure.severity) {
        case UploadSeverity::UnexpectedData:
            return "Unexpected data";
        case UploadSeverity::NotMatching:
            return failure.final_checksum ? "Error: Checksum is not matching!"
                                          : mismatchText(packets);
        case UploadSeverity::Incomplete:
            return incompleteText(packets);
        case UploadSeverity::Refused:
            return refusedText(packets);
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
