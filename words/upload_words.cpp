#include "words/upload_words.h"

#include "words/numbers/number_words.h"
#include "words/port_words.h"
#include "words/refusal_words.h"

namespace lumo {

std::string refusedText(const UploadReport::Tally& packets) {
    return "Error: the controller refused " + counted(packets.count, "packet", "packets") +
           ", the first at " + fullAddress(packets.first);
}

std::string mismatchText(const UploadReport::Tally& blocks) {
    return "Error: " + counted(blocks.count, "block is", "blocks are") +
           " not matching, the first at " + fullAddress(blocks.first);
}

std::string incompleteText(const UploadReport::Tally& writes) {
    std::string text = "Error: firmware incomplete: ";
    text += counted(writes.count, "write", "writes");
    text += " not confirmed even when written again, the first at ";
    text += fullAddress(writes.first);
    return text;
}

std::string lostAlikeText(const UploadReport::Tally& writes) {
    return "the controller held " + counted(writes.count, "write", "writes") +
           " otherwise in the same way each time it was sent, the first at " +
           fullAddress(writes.first) +
           ": the controller loses them itself, not the line, and writing again cannot mend it";
}

std::string writtenAgainText(const UploadReport& report) {
    const UploadReport::Tally& writes = report.written_again;
    return counted(writes.count, "write was", "writes were") +
           " not confirmed at first and written again, the first at " + fullAddress(writes.first) +
           (report.recovered.count > 0 ? ": the line lost data, check the cable" : "");
}

UploadAftermath aftermathOf(const UploadFailure& failure, bool left_in_bootloader) {
    UploadAftermath after;
    after.in_bootloader = left_in_bootloader;
    // A refusal or a loss alike is the controller's answer to these bytes:
    // sent again, they fare the same.
    after.again_helps =
        failure.severity != UploadSeverity::Refused && failure.lost_alike.count == 0;
    return after;
}

std::string leftInBootloaderText() {
    return "the controller was left in its bootloader with its firmware incomplete";
}

std::vector<std::string> describeReport(const UploadReport& report) {
    std::vector<std::string> lines;
    if (report.refused.count > 0) {
        lines.push_back(refusedText(report.refused));
    }
    if (report.mismatched.count > 0) {
        lines.push_back(mismatchText(report.mismatched));
    }
    if (report.written_again.count > 0) {
        lines.push_back(writtenAgainText(report));
    }
    if (report.unconfirmed.count > 0) {
        lines.push_back(incompleteText(report.unconfirmed));
    }
    if (report.lost_alike.count > 0) {
        lines.push_back("Error: " + lostAlikeText(report.lost_alike));
    }
    if (report.final_check == UploadReport::Final::NotMatching) {
        lines.emplace_back("Error: the final checksum is not matching");
    } else if (report.final_check == UploadReport::Final::NoReply) {
        lines.emplace_back("Error: the final checksum did not come");
    }
    if (report.missing_replies > 0) {
        lines.push_back(counted(report.missing_replies, "reply", "replies") +
                        " of the controller did not come");
    }
    return lines;
}

void traceReport(const UploadReport& report, Diagnostics& diagnostics) {
    for (const std::string& line : describeReport(report)) {
        diagnostics.debug("Upload: " + line + "\n");
    }
    if (report.vectors.count > 0) {
        diagnostics.debug("Upload: " + counted(report.vectors.count, "record", "records") +
                          " of the reset and interrupt vectors not sent: the bootloader keeps "
                          "its own\n");
    }
}

const char* phaseText(UploadPhase phase) {
    switch (phase) {
        case UploadPhase::Erasing:
            return "Erasing the controller";
        case UploadPhase::Confirming:
            return "Confirming every write";
        case UploadPhase::FinalCheck:
            return "Checking the final checksum";
        case UploadPhase::Restarting:
            return "Restarting the controller";
        case UploadPhase::Reconnecting:
            return "Connecting to the controller again";
        case UploadPhase::WritingBack:
            return "Writing the customer's settings back";
    }
    return "";
}

const char* failureName(UploadSeverity severity) {
    switch (severity) {
        case UploadSeverity::UnexpectedData:
            return "Unexpected data";
        case UploadSeverity::NotMatching:
            return "Error: Checksum is not matching!";
        case UploadSeverity::Incomplete:
            return "Error: firmware incomplete";
        case UploadSeverity::Refused:
            return "Error: a packet was refused";
        case UploadSeverity::SendFailed:
            return "Error: Failed to send data record";
        case UploadSeverity::Silent:
            return "Error: no answer from the controller";
        case UploadSeverity::None:
            break;
    }
    return "";
}

std::string failureText(const UploadFailure& failure) {
    switch (failure.severity) {
        case UploadSeverity::NotMatching:
            return failure.final_checksum ? failureName(failure.severity)
                                          : mismatchText(failure.packets);
        case UploadSeverity::Incomplete:
            if (failure.not_written_again.count == failure.packets.count) {
                // Nothing could be tried again: say so, not "even when written again".
                return "Error: firmware incomplete: " +
                       counted(failure.packets.count, "write", "writes") +
                       " not confirmed, the first at " + fullAddress(failure.packets.first) +
                       ", and the controller stopped answering before any could be written again";
            }
            return incompleteText(failure.packets) +
                   (failure.lost_alike.count > 0 ? "; " + lostAlikeText(failure.lost_alike) : "");
        case UploadSeverity::Refused:
            return refusedText(failure.packets);
        case UploadSeverity::Silent:
            return "Upload stopped: the controller stopped answering";
        case UploadSeverity::UnexpectedData:
        case UploadSeverity::SendFailed:
        case UploadSeverity::None:
            break;
    }
    return failureName(failure.severity);  // the name says it whole
}

std::string lineFailureText(const UploadFailure& failure) {
    return lineFailureText(failure.port_name, failure.line_failure);
}

std::string failureReason(const UploadFailure& failure) {
    return withLineFailure(failureText(failure), lineFailureText(failure));
}

std::string endReason(const UpdateCourse& course) {
    switch (course.endCause()) {
        case UploadCause::None:
            return {};
        case UploadCause::NotReconnected:
            return kNoAnswerAfterRestart;
        case UploadCause::SettingsNotRestored:
            return "the customer's settings were not written back";
        default:
            break;
    }
    return failureReason(course.engine().failure());
}

}  // namespace lumo
