#include "words/refusal_words.h"

#include "device/frames.h"
#include "words/numbers/number_words.h"

namespace lumo {
namespace {

constexpr const char* kNothingErased = "nothing was erased";

std::string range(std::uint32_t first, std::uint32_t last) {
    return hexAddress(first) + "-" + hexAddress(last);
}

// The reasons that name a line.
std::string lineText(const UploadRefusal& refusal) {
    using Kind = UploadRefusal::Kind;
    const std::string line = "line " + std::to_string(refusal.line);
    const std::string value = std::to_string(refusal.value);
    switch (refusal.kind) {
        case Kind::Damaged:
            return "Bad checksum on " + line + ": the update file is damaged, " + kNothingErased;
        case Kind::BlanksAfter:
            return "Not started: " + line +
                   " holds blanks after its record (a space, a tab or a carriage return): "
                   "remove them; " +
                   kNothingErased;
        case Kind::UnsentType: {
            return "Not started: " + line + " is a record of type " +
                   hexByte(static_cast<std::uint8_t>(refusal.value)) +
                   ", which the upload cannot send; " + kNothingErased;
        }
        case Kind::TooLong:
            return "Not started: " + line + " holds " + value +
                   " data bytes, more than a packet takes; " + kNothingErased;
        case Kind::TooShort:
            return "Not started: " + line + " is too short for its record type; " + kNothingErased;
        case Kind::SegmentAddress:
            return "Not started: " + line + " sets the segment address " +
                   hexAddress(refusal.value) + ", which the upload does not apply; " +
                   kNothingErased;
        case Kind::CrossesErase:
            return "Not started: " + line + " runs from " + hexAddress(refusal.address) +
                   " across 0x1000 into the application; " + kNothingErased;
        default:
            break;
    }
    return {};
}

std::string writtenTwiceText(const UploadRefusal& twice) {
    std::string text = "Not started: line " + std::to_string(twice.line) + " gives data at " +
                       hexAddress(twice.address) + " that line " +
                       std::to_string(twice.earlier_line) + " gave already";
    if (twice.more_lines > 0) {
        text += ", and " + std::to_string(twice.more_lines) +
                (twice.more_lines == 1 ? " more line gives bytes again"
                                       : " more lines give bytes again");
    }
    return text + " (two files joined?); " + kNothingErased;
}

}  // namespace

std::string refusalReason(const UploadRefusal& refusal) {
    using Kind = UploadRefusal::Kind;
    const std::string at = range(refusal.address, refusal.last);
    switch (refusal.kind) {
        case Kind::WrittenTwice:
            return writtenTwiceText(refusal);
        case Kind::BootloaderArea:
            return "Not started: program data at " + at +
                   " lies in the bootloader's area below 0x1000: the file is not built for the "
                   "bootloader, " +
                   kNothingErased;
        case Kind::BeyondErase:
            return "Not started: program data at " + at + " lies beyond the erased memory (" +
                   range(kErasedStart, kErasedEnd - 1) + "), " + kNothingErased;
        case Kind::BeyondEeprom:
            return "Not started: EEPROM data at " + at +
                   " lies beyond the controller's 256 bytes, " + kNothingErased;
        default:
            break;
    }
    return lineText(refusal);
}

std::vector<std::string> uploadRefusals(const UploadPlan& plan) {
    std::vector<std::string> reasons;
    for (const UploadRefusal& refusal : refusalsOf(plan)) {
        reasons.push_back(refusalReason(refusal));
    }
    return reasons;
}

std::string uploadRefusal(const UploadPlan& plan) {
    const std::vector<UploadRefusal> refusals = refusalsOf(plan);
    return refusals.empty() ? std::string() : refusalReason(refusals.front());
}

std::string vectorsNote(const AddressTally& vectors) {
    if (vectors.count == 0) {
        return {};
    }
    return counted(vectors.count, "record", "records") + " at " +
           range(vectors.first, vectors.last) +
           " hold the reset and interrupt vectors, which the bootloader keeps: not sent";
}

std::string counted(unsigned count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace lumo
