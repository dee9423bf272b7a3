#include "update/upload_check.h"

#include <algorithm>
#include <cstdio>

#include "device/frames.h"
#include "update/hex_record.h"

namespace lumo {
namespace {

constexpr const char* kNothingErased = "nothing was erased";

std::string range(const AddressTally& tally) {
    return hexAddress(tally.first) + "-" + hexAddress(tally.last);
}

std::string lineText(const LineProblem& problem) {
    const std::string line = "line " + std::to_string(problem.line);
    const std::string value = std::to_string(problem.value);
    switch (problem.kind) {
        case LineProblem::Kind::BadChecksum:
            return "Bad checksum on " + line + ": the update file is damaged, " + kNothingErased;
        case LineProblem::Kind::UnsentType: {
            char type[8];
            std::snprintf(type, sizeof type, "%02X", static_cast<unsigned>(problem.value));
            return "Not started: " + line + " is a record of type " + type +
                   ", which the upload cannot send; " + kNothingErased;
        }
        case LineProblem::Kind::TooLong:
            return "Not started: " + line + " holds " + value +
                   " data bytes, more than a packet takes; " + kNothingErased;
        case LineProblem::Kind::TooShort:
            return "Not started: " + line + " is too short for its record type; " + kNothingErased;
        case LineProblem::Kind::SegmentAddress:
            return "Not started: " + line + " sets the segment address " +
                   hexAddress(problem.value) + ", which the upload does not apply; " +
                   kNothingErased;
        case LineProblem::Kind::CrossesErase:
            return "Not started: " + line + " runs from " + hexAddress(problem.value) +
                   " across 0x1000 into the application; " + kNothingErased;
    }
    return {};
}

UploadRefusal::Kind refusalKind(LineProblem::Kind problem) {
    using Kind = UploadRefusal::Kind;
    switch (problem) {
        case LineProblem::Kind::BadChecksum:
            return Kind::Damaged;
        case LineProblem::Kind::UnsentType:
            return Kind::UnsentType;
        case LineProblem::Kind::TooLong:
            return Kind::TooLong;
        case LineProblem::Kind::TooShort:
            return Kind::TooShort;
        case LineProblem::Kind::SegmentAddress:
            return Kind::SegmentAddress;
        case LineProblem::Kind::CrossesErase:
            break;
    }
    return Kind::CrossesErase;
}

std::string writtenTwiceText(const WrittenTwice& twice) {
    std::string text = "Not started: line " + std::to_string(twice.first_line) + " gives data at " +
                       hexAddress(twice.address) + " that line " +
                       std::to_string(twice.earlier_line) + " gave already";
    if (twice.lines > 1) {
        const std::size_t more = twice.lines - 1;
        text += ", and " + std::to_string(more) +
                (more == 1 ? " more line gives bytes again" : " more lines give bytes again");
    }
    return text + " (two files joined?); " + kNothingErased;
}

// Which line gave each byte that the upload writes: the application's
// program memory and the EEPROM.
class WrittenBytes {
public:
    // Notes the record's bytes; tells the plan the first byte that a line
    // gave before.
    void add(std::uint32_t start, std::uint8_t count, DataPlace place, std::size_t line,
             WrittenTwice& twice) {
        for (std::uint32_t address = start; address < start + count; ++address) {
            std::size_t& owner = ownerOf(address, place);
            if (owner != 0 && owner != line) {
                if (twice.lines++ == 0) {
                    twice = {1, line, owner, address};
                }
                return;
            }
            owner = line;
        }
    }

private:
    // Each area's owners are made when its first byte comes.
    std::size_t& ownerOf(std::uint32_t address, DataPlace place) {
        if (place == DataPlace::Eeprom) {
            m_eeprom.resize(kEepromEnd - kEepromStart);
            return m_eeprom[address - kEepromStart];
        }
        m_program.resize(kErasedEnd - kErasedStart);
        return m_program[address - kErasedStart];
    }

    std::vector<std::size_t> m_program;
    std::vector<std::size_t> m_eeprom;
};

// A data record: its bytes counted and placed.
void planData(const HexRecord& record, std::size_t line, WrittenBytes& written, UploadPlan& plan) {
    const std::uint8_t count = record.count();
    const std::uint32_t start = record.address();
    const std::uint32_t last = count == 0 ? start : start + count - 1u;
    plan.data_bytes.back() = count;
    const DataPlace place = placeOf(start, count);
    if (place == DataPlace::Application || place == DataPlace::Eeprom) {
        written.add(start, count, place, line, plan.written_twice);
    }
    switch (place) {
        case DataPlace::Vectors:
            plan.vectors.add(start, last);
            plan.data_bytes.back() = 0;
            return;
        case DataPlace::BootloaderArea:
            plan.bootloader_area.add(start, last);
            break;
        case DataPlace::CrossesErase:
            plan.line_problems.push_back({line, LineProblem::Kind::CrossesErase, start});
            break;
        case DataPlace::BeyondErase:
            plan.beyond_erase.add(std::max(start, kErasedEnd), last);
            break;
        case DataPlace::BeyondEeprom:
            plan.beyond_eeprom.add(std::max(start, kEepromEnd), last);
            break;
        case DataPlace::Elsewhere:
            ++plan.skipped_records;
            plan.data_bytes.back() = 0;
            return;
        case DataPlace::Application:
        case DataPlace::Eeprom:
            break;
    }
    if (start >= kEepromStart) {
        ++plan.eeprom_packets;
        plan.eeprom_bytes += count;
        plan.writes_settings =
            plan.writes_settings || (start < kSettingsEnd && last >= kSettingsAddress && count > 0);
        return;
    }
    ++plan.flash_packets;
    plan.flash_bytes += count;
}

// Why a record the engine would stop at stops it.
LineProblem unsentRecord(const HexRecord& record, std::size_t line) {
    if (record.bytes().size() < kRecordHeader) {
        return {line, LineProblem::Kind::TooShort};
    }
    if (record.type() == record_type::kData && record.count() > FlashPacket::kMaxData) {
        return {line, LineProblem::Kind::TooLong, record.count()};
    }
    if (record.type() == record_type::kData || record.type() == record_type::kLinearAddress) {
        return {line, LineProblem::Kind::TooShort};
    }
    return {line, LineProblem::Kind::UnsentType, record.type()};
}

}  // namespace

WriteTarget writeTargetOf(std::uint32_t address, std::size_t count) {
    const std::uint32_t region = address >> 16;
    if (region == kEepromStart >> 16) {
        return WriteTarget::Eeprom;
    }
    if (region != 0) {
        return WriteTarget::Elsewhere;
    }
    return placeOf(address, static_cast<std::uint32_t>(count)) == DataPlace::Vectors
               ? WriteTarget::Vectors
               : WriteTarget::Flash;
}

DataPlace placeOf(std::uint32_t start, std::uint32_t count) {
    const std::uint32_t end = start + count;  // one past the last byte
    if (start < kErasedStart) {
        return end <= kVectorAreaEnd ? DataPlace::Vectors
               : end > kErasedStart  ? DataPlace::CrossesErase
                                     : DataPlace::BootloaderArea;
    }
    if (start < kProgramSpaceEnd) {
        return end > kErasedEnd ? DataPlace::BeyondErase : DataPlace::Application;
    }
    if (start >= kEepromStart && start < kEepromStart + 0x10000) {
        return end > kEepromEnd ? DataPlace::BeyondEeprom : DataPlace::Eeprom;
    }
    return DataPlace::Elsewhere;
}

void AddressTally::add(std::uint32_t from, std::uint32_t to) {
    first = count == 0 ? from : std::min(first, from);
    last = count == 0 ? to : std::max(last, to);
    ++count;
}

UploadPlan planUpload(const UpdateFile& file) {
    UploadPlan plan;
    plan.lines = file.lines.size();
    plan.records.reserve(file.lines.size());
    RecordCursor cursor;
    WrittenBytes written;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::size_t number = i + 1;
        plan.data_bytes.push_back(0);
        const HexRecord& record = plan.records.emplace_back(cursor.read(file.lines[i]));
        if (!record.intact()) {
            plan.line_problems.push_back({number, LineProblem::Kind::BadChecksum});
        }
        switch (record.kind()) {
            case RecordKind::Data:
                planData(record, number, written, plan);
                break;
            case RecordKind::LinearAddress:
                break;  // the cursor places the data that follows
            case RecordKind::Ignored:
                if (record.type() == record_type::kSegmentAddress &&
                    record.bytes().size() >= kRecordHeader + 2 && record.addressValue() != 0) {
                    plan.line_problems.push_back(
                        {number, LineProblem::Kind::SegmentAddress, record.addressValue()});
                }
                break;
            case RecordKind::Unexpected:
                if (record.intact() || record.bytes().size() < kRecordHeader) {
                    plan.line_problems.push_back(unsentRecord(record, number));
                }
                break;
        }
    }
    return plan;
}

std::vector<UploadRefusal> refusalsOf(const UploadPlan& plan) {
    using Kind = UploadRefusal::Kind;
    std::vector<UploadRefusal> refusals;
    const auto add_line = [&](const LineProblem& problem) {
        const Kind kind = refusalKind(problem.kind);
        const std::uint32_t address = kind == Kind::CrossesErase ? problem.value : 0;
        refusals.push_back({kind, problem.line, address, lineText(problem)});
    };
    // A damaged file first: nothing else it says can be trusted.
    for (const LineProblem& problem : plan.line_problems) {
        if (problem.kind == LineProblem::Kind::BadChecksum) {
            add_line(problem);
        }
    }
    for (const LineProblem& problem : plan.line_problems) {
        if (problem.kind != LineProblem::Kind::BadChecksum) {
            add_line(problem);
        }
    }
    const WrittenTwice& twice = plan.written_twice;
    if (twice.lines > 0) {
        refusals.push_back(
            {Kind::WrittenTwice, twice.first_line, twice.address, writtenTwiceText(twice)});
    }
    if (plan.bootloader_area.count > 0) {
        refusals.push_back({Kind::BootloaderArea, 0, plan.bootloader_area.first,
                            "Not started: program data at " + range(plan.bootloader_area) +
                                " lies in the bootloader's area below 0x1000: the file is not "
                                "built for the bootloader, " +
                                kNothingErased});
    }
    if (plan.beyond_erase.count > 0) {
        refusals.push_back({Kind::BeyondErase, 0, plan.beyond_erase.first,
                            "Not started: program data at " + range(plan.beyond_erase) +
                                " lies beyond the erased memory (" + hexAddress(kErasedStart) +
                                "-" + hexAddress(kErasedEnd - 1) + "), " + kNothingErased});
    }
    if (plan.beyond_eeprom.count > 0) {
        refusals.push_back({Kind::BeyondEeprom, 0, plan.beyond_eeprom.first,
                            "Not started: EEPROM data at " + range(plan.beyond_eeprom) +
                                " lies beyond the controller's 256 bytes, " + kNothingErased});
    }
    return refusals;
}

std::vector<std::string> uploadRefusals(const UploadPlan& plan) {
    std::vector<std::string> reasons;
    for (const UploadRefusal& refusal : refusalsOf(plan)) {
        reasons.push_back(refusal.reason);
    }
    return reasons;
}

std::string uploadRefusal(const UploadPlan& plan) {
    const std::vector<std::string> reasons = uploadRefusals(plan);
    return reasons.empty() ? std::string() : reasons.front();
}

std::string uploadRefusal(const UpdateFile& file) {
    return uploadRefusal(planUpload(file));
}

std::string vectorsNote(const AddressTally& vectors) {
    if (vectors.count == 0) {
        return {};
    }
    return std::to_string(vectors.count) + (vectors.count == 1 ? " record" : " records") + " at " +
           range(vectors) +
           " hold the reset and interrupt vectors, which the bootloader keeps: not sent";
}

std::string packetAddressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(address));
    return text;
}

std::string counted(unsigned count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address));
    return text;
}

}  // namespace lumo
