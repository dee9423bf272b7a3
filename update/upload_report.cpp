/*
 * Words the tallies of an UploadReport as lines for people to read. Tally::add collects the count
 * and first address while the upload runs, and describeReport later asks one wording function for
 * each tally that is not empty. The wording functions don't check for zero, so other callers must
 * do so first.
 */
#include "update/upload_report.h"

#include "update/upload_check.h"

namespace lumo {

std::string refusedText(const UploadReport::Tally& packets) {
    // The verb or noun is passed in both forms so that the sentence agrees with the count.
    return "Error: the controller refused " + counted(packets.count, "packet", "packets") +
           ", the first at " + packetAddressText(packets.first);
}

std::string mismatchText(const UploadReport::Tally& blocks) {
    return "Error: " + counted(blocks.count, "block is", "blocks are") +
           " not matching, the first at " + packetAddressText(blocks.first);
}

std::string incompleteText(const UploadReport::Tally& writes) {
    std::string text = "Error: firmware incomplete: ";
    text += counted(writes.count, "write", "writes");
    text += " not confirmed even when written again, the first at ";
    text += packetAddressText(writes.first);
    return text;
}

std::string writtenAgainText(const UploadReport::Tally& writes) {
    // Carries no "Error:" because a repeated write may still have succeeded; incompleteText covers
    // those that did not.
    return counted(writes.count, "write was", "writes were") +
           " not confirmed at first and written again, the first at " +
           packetAddressText(writes.first) + ": the line lost data, check the cable";
}

void UploadReport::Tally::add(std::uint32_t address) {
    // Tests the count before raising it, so only the first call stores an address. Adding 0x0400
    // and then 0x0200 leaves count 2 and first 0x0400: first in time, not lowest.
    if (count++ == 0) {
        first = address;
    }
}

std::vector<std::string> describeReport(const UploadReport& report) {
    std::vector<std::string> lines;
    // The checks are independent, so one report can give several lines, in this fixed order. The
    // vectors tally gives none.
    if (report.refused.count > 0) {
        lines.push_back(refusedText(report.refused));
    }
    if (report.mismatched.count > 0) {
        lines.push_back(mismatchText(report.mismatched));
    }
    if (report.written_again.count > 0) {
        lines.push_back(writtenAgainText(report.written_again));
    }
    if (report.unconfirmed.count > 0) {
        lines.push_back(incompleteText(report.unconfirmed));
    }
    // NotAsked, Matching and Skipped add no line.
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

}  // namespace lumo
